#include "model/entity_rows.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include "model/store_date.h"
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

    // Rows read in key order each give their own date, whether the row before held the same
    // value, none, a text or one out of any calendar's reach.
    void datesReadInKeyOrderEachComeBackAsStored() {
        auto container = std::make_unique<ModelContainer>(path());
        Database& db = container->database();
        const char* days[] = {"86400",       "86400",    "NULL",  "86400",    "172800.5",
                              "'not a day'", "172800.5", "1e300", "172800.5", "86400"};
        for (const char* day : days)
            db.exec(QByteArray("INSERT INTO ZDAILYCHECK (Z_ENT, Z_OPT, ZDAILYID, ZDAY) VALUES "
                               "(3, 1, randomblob(16), ") +
                    day + ")");
        EntityRows::Cursor row = EntityRows(db, DailyCheck::entity()).scan();
        for (const char* day : days) {
            QVERIFY(row.next());
            const FieldValue read = row.value(1);
            const QByteArray text(day);
            const std::optional<QDateTime> expected =
                text == "NULL" ? std::nullopt : fromStoreSeconds(text.toDouble());
            if (expected)
                QCOMPARE(std::get<QDateTime>(read), *expected);
            else
                QVERIFY(std::holds_alternative<std::monostate>(read));
        }
        QVERIFY(!row.next());
    }
};

QUILLET_TEST_MAIN(EntityRowsTest)
#include "test_entity_rows.moc"
