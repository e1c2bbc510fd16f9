#include "model/model_container.h"
#include "test_support.h"

using namespace quillet;

// The SQL over the record tables, as the store's saves use it.
class EntityRowsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Fernly.store")); }

private slots:
    // Saves that write different sets of fields, one after the other, each reach the file.
    void savesOfDifferentFieldsEachReachTheFile() {
        auto container = std::make_unique<ModelContainer>(path());
        ModelContext& context = container->mainContext();
        auto task = std::make_shared<TodoTask>(QStringLiteral("Fields"));
        context.insert(task);
        context.save();
        for (int i = 0; i < 40; ++i) {
            switch (i % 4) {
            case 0:
                task->setTitle(QStringLiteral("title %1").arg(i));
                break;
            case 1:
                task->setPriority(1 + i % 10);
                break;
            case 2:
                task->toggle(QDateTime::currentDateTime());
                break;
            case 3:
                task->setTitle(QStringLiteral("both %1").arg(i));
                task->setPriority(1 + (i + 3) % 10);
                break;
            }
            context.save();
            auto reread = std::make_unique<ModelContainer>(path());
            const TaskPtr stored = reread->mainContext().tasks().at(0);
            QCOMPARE(stored->title(), task->title());
            QCOMPARE(stored->priority(), task->priority());
            QCOMPARE(stored->isDone(), task->isDone());
        }
    }
};

QUILLET_TEST_MAIN(EntityRowsTest)
#include "test_entity_rows.moc"
