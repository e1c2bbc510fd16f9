/*
 * Checks the store's row-level SQL against its own file. Each test opens a ModelContainer on a
 * file in a temporary directory and writes either through the model context or through raw SQL on
 * the container's database. It then reads back through a second container on the same file, an
 * EntityRows cursor or a direct SELECT. Reopening is what shows that a value reached the file
 * rather than staying in objects in memory.
 */
#include "model/entity_rows.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include "model/store_date.h"
#include "model/title_limit.h"
#include "test_support.h"

using namespace quillet;

// The SQL over the record tables, as the store's saves use it.
class EntityRowsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by the first two tests, since the temporary directory lives as long as the test
    // object; the later tests build their own file names in that directory.
    QString path() const { return dir.filePath(QStringLiteral("Fernly.store")); }

private slots:
    // Saves that write different sets of fields, one after the other, each reach the file.
    void savesOfDifferentFieldsEachReachTheFile() {
        auto container = std::make_unique<ModelContainer>(path());
        ModelContext& context = container->mainContext();
        auto task = std::make_shared<TodoTask>(QStringLiteral("Fields"));
        context.insert(task);
        // The first save puts the task into the file, so every save in the loop changes a row that
        // already exists.
        context.save();
        for (int i = 0; i < 40; ++i) {
            // Cycles through four field sets so that consecutive saves never write the same
            // fields: i = 5 sets priority 1 + 5 % 10 = 6, and i = 7 sets title "both 7" with
            // priority 1 + 10 % 10 = 1, keeping every priority within 1 to 10.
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
            // A fresh container on the same path after each save reads what the file holds, not
            // what the first context has in memory.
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
        // Inserted in array order, so a scan in key order meets them in the same order and the
        // second loop can pair each row with its entry.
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
        // Ten rows in, ten rows out: the cursor must end right after the last inserted day.
        QVERIFY(!row.next());
    }

    // A title of any length in the file (a store, a restored backup) opens as its first
    // titleMaxLength characters, a character that doesn't fit whole left out; a task's title
    // and a daily's alike.
    void titlesInTheFileAreReadUpToTheTitleLimit_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        const QString a = QStringLiteral("a");
        const QString pair = QStringLiteral("\U0001F600"); // two characters, four bytes in UTF-8
        QTest::newRow("short") << QStringLiteral("Buy milk") << QStringLiteral("Buy milk");
        QTest::newRow("at the limit") << a.repeated(titleMaxLength) << a.repeated(titleMaxLength);
        // 5 << 20 is 5,242,880 characters, far past the limit.
        QTest::newRow("5 MB") << a.repeated(5 << 20) << a.repeated(titleMaxLength);
        QTest::newRow("three-byte characters") << QStringLiteral("\u4E2D").repeated(200000)
                                               << QStringLiteral("\u4E2D").repeated(titleMaxLength);
        // Each pair counts as two characters, so the limit holds titleMaxLength / 2 whole pairs.
        QTest::newRow("pairs") << pair.repeated(100000) << pair.repeated(titleMaxLength / 2);
        // titleMaxLength - 1 letters leave room for one character, and a pair needs two, so none
        // of the pairs is read.
        QTest::newRow("a pair across the limit")
            << a.repeated(titleMaxLength - 1) + pair.repeated(10000)
            << a.repeated(titleMaxLength - 1);
        // The newline is a character like any other, so the cut can fall inside a line.
        QTest::newRow("lines") << QStringLiteral("line\n").repeated(400000)
                               << QStringLiteral("line\n").repeated(400).left(titleMaxLength);
    }
    void titlesInTheFileAreReadUpToTheTitleLimit() {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        // Each data row gets its own file, named after its tag, so one row's inserts never add to
        // another's and the count of one task holds.
        const QString file = dir.filePath(QString::fromUtf8(QTest::currentDataTag()) + ".store");
        {
            auto container = std::make_unique<ModelContainer>(file);
            Database& db = container->database();
            for (const Entity* entity : {&TodoTask::entity(), &DailyTask::entity()}) {
                // Table name and entity number come from the entity; the title goes in as a bound
                // parameter, so its length and characters reach the column unchanged.
                Statement insert(db,
                                 (QByteArray("INSERT INTO ") + entity->table +
                                  " (Z_ENT, Z_OPT, ZID, ZTITLE) VALUES (" +
                                  QByteArray::number(entity->number) + ", 1, randomblob(16), ?)")
                                     .constData());
                insert.bind(1, stored);
                while (insert.step()) {
                }
            }
        }
        // The writing container went out of scope above, before this one opens the same file.
        auto container = std::make_unique<ModelContainer>(file);
        ModelContext& context = container->mainContext();
        QCOMPARE(context.tasks().size(), size_t(1));
        QCOMPARE(context.tasks().front()->title(), read);
        QCOMPARE(context.dailies().front()->title(), read);
        Database& db = container->database();
        // The row-level reader applies the same limit as the model objects.
        QCOMPARE(EntityRows(db, TodoTask::entity()).read(1)->values[TodoTask::TitleField],
                 FieldValue(read));
    }

    // A title cut as it is read is never written back cut by a save of other fields: the file
    // keeps it whole until the title itself is edited.
    void aTitleCutOnReadStaysWholeInTheFileUntilItIsEdited() {
        // 1 << 20 repeats of a five-character word, 5,242,880 characters in all.
        const QString whole = QStringLiteral("long ").repeated(1 << 20);
        const QString file = dir.filePath(QStringLiteral("long title.store"));
        {
            auto container = std::make_unique<ModelContainer>(file);
            auto task = std::make_shared<TodoTask>(whole);
            container->mainContext().insert(task);
            container->mainContext().save();
        }
        // Reads ZTITLE straight from the table, bypassing the cut on read; gives an empty string
        // when there is no row.
        const auto storedTitle = [&](ModelContainer& container) {
            Statement title(container.database(), "SELECT ZTITLE FROM ZTODOTASK");
            return title.step() ? title.text(0) : QString();
        };
        auto container = std::make_unique<ModelContainer>(file);
        const TaskPtr task = container->mainContext().tasks().at(0);
        QCOMPARE(task->title().size(), titleMaxLength);
        task->setPriority(9);
        task->toggle(QDateTime::currentDateTime());
        // This save carries only the priority and done changes, and the cut title held in memory
        // must not replace the whole one in the file.
        container->mainContext().save();
        QCOMPARE(storedTitle(*container), whole);
        task->setTitle(QStringLiteral("Short at last"));
        // Once the title itself is edited, the save writes it.
        container->mainContext().save();
        QCOMPARE(storedTitle(*container), QStringLiteral("Short at last"));
    }
};

QUILLET_TEST_MAIN(EntityRowsTest)
#include "test_entity_rows.moc"
