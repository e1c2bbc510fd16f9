#include "model/change_log.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "store_fixture.h"
#include "test_support.h"

using namespace quillet;

// The store keeps, in the file itself, when each record row last changed: whoever writes it.
class ChangeLogTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Fernly.store")); }

    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

    // The window's context, an independent connection (another program) and plain SQL all
    // leave their time; `inside` checks a stamp lies within the moments around the write.
    static bool inside(std::optional<qint64> stamp, qint64 before, qint64 after) {
        return stamp && *stamp >= before && *stamp <= after;
    }

private slots:
    void init() {
        QFile::remove(path());
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
    }

    void everyWriteOfARowLeavesItsTime() {
        auto container = std::make_unique<ModelContainer>(path());
        ModelContext& context = container->mainContext();
        Database& db = container->database();
        auto task = std::make_shared<TodoTask>(QStringLiteral("Stamp me"));
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Walk"), 0);
        auto check = std::make_shared<DailyCheck>(daily->id(), QDateTime::currentDateTime());
        context.insert(task);
        context.insert(daily);
        context.insert(check);
        qint64 before = now();
        context.save();
        qint64 after = now();
        QVERIFY(inside(changedAt(db, TodoTask::entity(), task->persistentId()), before, after));
        QVERIFY(inside(changedAt(db, DailyTask::entity(), daily->persistentId()), before, after));
        QVERIFY(inside(changedAt(db, DailyCheck::entity(), check->persistentId()), before, after));
        const qint64 pk = task->persistentId();

        QTest::qWait(20);
        before = now();
        { // another program writes the file: a system action, or an older build
            Database other(path(), Database::Mode::ReadWrite);
            Statement update(other, "UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZPRIORITY = 9");
            update.step();
        }
        after = now();
        QVERIFY(inside(changedAt(db, TodoTask::entity(), pk), before, after));

        QTest::qWait(20);
        context.refresh();
        context.remove(task);
        before = now();
        context.save();
        after = now();
        // A deleted row keeps the time of its deletion until it is let go.
        QVERIFY(inside(changedAt(db, TodoTask::entity(), pk), before, after));
        forgetChange(db, TodoTask::entity(), pk);
        QVERIFY(!changedAt(db, TodoTask::entity(), pk));
        QVERIFY(changedAt(db, DailyTask::entity(), daily->persistentId()));
    }

    // A file written before the change log existed opens as before and gains the log; its
    // earlier changes simply have no time.
    void storeFromBeforeTheLogGainsIt() {
        {
            auto container = std::make_unique<ModelContainer>(path());
            container->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Old")));
            container->mainContext().save();
        }
        {
            Database db(path(), Database::Mode::ReadWrite);
            QCOMPARE(test::dropTriggers(db), 9);
            db.exec("DROP TABLE Z_CHANGE; UPDATE ZTODOTASK SET ZTITLE = 'Old, edited'");
        }
        auto container = std::make_unique<ModelContainer>(path());
        ModelContext& context = container->mainContext();
        QCOMPARE(context.tasks().size(), size_t(1));
        QCOMPARE(context.tasks()[0]->title(), QStringLiteral("Old, edited"));
        const qint64 pk = context.tasks()[0]->persistentId();
        QVERIFY(!changedAt(container->database(), TodoTask::entity(), pk));
        const qint64 before = now();
        context.tasks()[0]->setPriority(2);
        context.save();
        QVERIFY(inside(changedAt(container->database(), TodoTask::entity(), pk), before, now()));
    }

    // A store whose triggers only stamp (an earlier build's) gains the numbering of writes on
    // opening; the stamps go on. Every write numbers its row, whatever conflict clause the
    // write carries.
    void storeOfAnEarlierBuildGainsTheNumbering() {
        qint64 pk = 0;
        {
            auto container = std::make_unique<ModelContainer>(path());
            auto task = std::make_shared<TodoTask>(QStringLiteral("Old"));
            container->mainContext().insert(task);
            container->mainContext().save();
            pk = task->persistentId();
        }
        {
            Database db(path(), Database::Mode::ReadWrite);
            for (const Entity* entity :
                 {&TodoTask::entity(), &DailyTask::entity(), &DailyCheck::entity()}) {
                for (const auto& [event, row] :
                     {std::pair{"INSERT", "NEW"}, {"UPDATE", "NEW"}, std::pair{"DELETE", "OLD"}}) {
                    const QByteArray name =
                        QByteArray("Z_") + entity->table + "_" + event + "_STAMP";
                    const QByteArray key = QByteArray(row) + ".Z_PK";
                    db.exec("DROP TRIGGER " + name);
                    db.exec("CREATE TRIGGER " + name + " AFTER " + event + " ON " + entity->table +
                            " WHEN typeof(" + key +
                            ") = 'integer' BEGIN INSERT OR REPLACE INTO Z_CHANGE (ZENT, ZROW, "
                            "ZCHANGEDAT) VALUES (" +
                            QByteArray::number(entity->number) + ", " + key + ", 0); END;");
                }
            }
            db.exec("DROP TABLE Z_CHANGE; CREATE TABLE Z_CHANGE (ZENT INTEGER NOT NULL, ZROW "
                    "INTEGER NOT NULL, ZCHANGEDAT INTEGER NOT NULL, PRIMARY KEY (ZENT, ZROW)) "
                    "WITHOUT ROWID");
            QVERIFY(!hasChangeLog(db));
        }
        auto container = std::make_unique<ModelContainer>(path());
        Database& db = container->database();
        QVERIFY(hasChangeLog(db));
        const ChangeMark mark = ChangeMark::of(db);
        QVERIFY(mark.tells());
        qint64 before = now();
        {
            Database other(path(), Database::Mode::ReadWrite);
            other.exec("UPDATE OR IGNORE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZPRIORITY = 3");
            other.exec("INSERT OR IGNORE INTO ZTODOTASK (Z_ENT, Z_OPT, ZTITLE) "
                       "VALUES (1, 1, 'New')");
        }
        QVERIFY(inside(changedAt(db, TodoTask::entity(), pk), before, now()));
        const std::optional<ChangedRows> changes = changesSince(db, mark, 10);
        QVERIFY(changes);
        QCOMPARE(changes->of(TodoTask::entity()), (std::vector<qint64>{pk, pk + 1}));
        QVERIFY(changes->of(DailyTask::entity()).empty());
        // Past the limit the numbering names nothing: reading every row is then as quick.
        QVERIFY(!changesSince(db, mark, 1));
    }

    // Letting go of a deletion's time (the mirror does, once the deletion went out) leaves it
    // among the writes since any earlier mark, or a reader holding that mark would keep the
    // deleted row.
    void deletionWhoseTimeWentStaysAmongTheWrites() {
        auto container = std::make_unique<ModelContainer>(path());
        ModelContext& context = container->mainContext();
        Database& db = container->database();
        auto first = std::make_shared<TodoTask>(QStringLiteral("First"));
        auto second = std::make_shared<TodoTask>(QStringLiteral("Second"));
        context.insert(first);
        context.insert(second);
        context.save();
        const qint64 firstPk = first->persistentId(), secondPk = second->persistentId();
        const ChangeMark mark = ChangeMark::of(db);

        for (const bool latest : {false, true}) {
            // As the latest write, and with a later write after it.
            context.remove(latest ? second : first);
            context.save();
            const qint64 gone = latest ? secondPk : firstPk;
            forgetChange(db, TodoTask::entity(), gone);
            QVERIFY(!changedAt(db, TodoTask::entity(), gone));
            const std::optional<ChangedRows> changes = changesSince(db, mark, 10);
            QVERIFY(changes);
            QVERIFY(std::binary_search(changes->of(TodoTask::entity()).begin(),
                                       changes->of(TodoTask::entity()).end(), gone));
        }
        // A later write still gets a later number.
        const ChangeMark before = ChangeMark::of(db);
        context.insert(std::make_shared<TodoTask>(QStringLiteral("Third")));
        context.save();
        const std::optional<ChangedRows> changes = changesSince(db, before, 10);
        QVERIFY(changes);
        QCOMPARE(changes->of(TodoTask::entity()).size(), size_t(1));
    }

    // The highest number the log gave.
    static qint64 highestNumber(Database& db) {
        Statement max(db, "SELECT coalesce(max(ZSEQ), 0) FROM Z_CHANGE");
        return max.step() ? max.integer(0) : -1;
    }

    // A save of many rows logs them at its end instead of row by row: each deleted, edited
    // and inserted row still gets its time and a number of its own, the log keeps working for
    // later writes, and another connection takes in exactly what changed.
    void largeWriteLeavesEveryRowItsTimeAndNumber() {
        auto container = std::make_unique<ModelContainer>(path());
        ModelContext& context = container->mainContext();
        Database& db = container->database();
        std::vector<TaskPtr> kept;
        for (const char* title : {"Deleted", "Edited", "Untouched", "Deleted elsewhere"}) {
            kept.push_back(std::make_shared<TodoTask>(QString::fromLatin1(title)));
            context.insert(kept.back());
        }
        context.save();
        const qint64 deleted = kept[0]->persistentId(), untouched = kept[2]->persistentId();
        const qint64 deletedElsewhere = kept[3]->persistentId();
        const std::optional<qint64> untouchedAt = changedAt(db, TodoTask::entity(), untouched);
        auto other = std::make_unique<ModelContainer>(path()); // another program's view
        QCOMPARE(other->mainContext().tasks().size(), size_t(4));
        { // another program deletes one row first: the large save deletes it again
            Database program(path(), Database::Mode::ReadWrite);
            Statement remove(program, "DELETE FROM ZTODOTASK WHERE Z_PK = ?");
            remove.bind(1, deletedElsewhere);
            remove.step();
        }
        const std::optional<qint64> deletedElsewhereAt =
            changedAt(db, TodoTask::entity(), deletedElsewhere);
        QVERIFY(deletedElsewhereAt);
        const qint64 numberBefore = highestNumber(db);

        QTest::qWait(20);
        context.remove(kept[0]);
        context.remove(kept[3]);
        kept[1]->setTitle(QStringLiteral("Edited, and saved with many"));
        std::vector<TaskPtr> added;
        for (int i = 0; i < 1200; ++i) {
            added.push_back(std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i)));
            context.insert(added.back());
        }
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Walk"), 0);
        context.insert(daily);
        const qint64 before = now();
        context.save();
        const qint64 after = now();

        QVERIFY(inside(changedAt(db, TodoTask::entity(), deleted), before, after));
        QVERIFY(inside(changedAt(db, TodoTask::entity(), kept[1]->persistentId()), before, after));
        QVERIFY(inside(changedAt(db, DailyTask::entity(), daily->persistentId()), before, after));
        for (const TaskPtr& task : added)
            QVERIFY(inside(changedAt(db, TodoTask::entity(), task->persistentId()), before, after));
        QCOMPARE(changedAt(db, TodoTask::entity(), untouched), untouchedAt);
        // The earlier deletion keeps its time: this save deleted nothing there.
        QCOMPARE(changedAt(db, TodoTask::entity(), deletedElsewhere), deletedElsewhereAt);
        Statement numbers(db, "SELECT count(*), count(DISTINCT ZSEQ) FROM Z_CHANGE WHERE ZSEQ > ?");
        numbers.bind(1, numberBefore);
        QVERIFY(numbers.step());
        QCOMPARE(numbers.integer(0), qint64(1203)); // the deletion, the edit, 1,201 new rows
        QCOMPARE(numbers.integer(1), qint64(1203));
        numbers.reset();

        // The triggers are back: a small write is stamped and numbered as before.
        QVERIFY(hasChangeLog(db));
        const qint64 numberAfter = highestNumber(db);
        kept[2]->setPriority(9);
        context.save();
        QVERIFY(highestNumber(db) > numberAfter);
        QVERIFY(changedAt(db, TodoTask::entity(), untouched) >= after);

        QVERIFY(other->mainContext().refresh());
        const TaskList& seen = other->mainContext().tasks();
        QCOMPARE(seen.size(), size_t(1202));
        QVERIFY(std::none_of(seen.begin(), seen.end(),
                             [&](const TaskPtr& t) { return t->persistentId() == deleted; }));
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](const TaskPtr& t) {
            return t->title() == QStringLiteral("Edited, and saved with many");
        }));
        QCOMPARE(other->mainContext().dailies().size(), size_t(1));
    }

    // A large save that fails part-way leaves the store as it was, triggers included.
    void largeWriteThatFailsKeepsTheTriggers() {
        auto container = std::make_unique<ModelContainer>(path());
        ModelContext& context = container->mainContext();
        Database& db = container->database();
        // Another tool's rule that refuses one title.
        db.exec("CREATE TRIGGER REFUSE_BOOM BEFORE INSERT ON ZTODOTASK WHEN NEW.ZTITLE = 'Boom' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        for (int i = 0; i < 1200; ++i)
            context.insert(std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i)));
        auto boom = std::make_shared<TodoTask>(QStringLiteral("Boom"));
        context.insert(boom);
        QVERIFY_THROWS_EXCEPTION(StoreError, context.save());
        QVERIFY(hasChangeLog(db));
        Statement rows(db,
                       "SELECT (SELECT count(*) FROM ZTODOTASK), (SELECT count(*) FROM Z_CHANGE)");
        QVERIFY(rows.step());
        QCOMPARE(rows.integer(0), qint64(0));
        QCOMPARE(rows.integer(1), qint64(0));
        rows.reset();

        context.remove(boom);
        context.save();
        QCOMPARE(context.tasks().size(), size_t(1200));
        QVERIFY(changedAt(db, TodoTask::entity(), context.tasks().front()->persistentId()));
    }
};

QUILLET_TEST_MAIN(ChangeLogTest)
#include "test_change_log.moc"
