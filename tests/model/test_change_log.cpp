#include "model/change_log.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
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
};

QUILLET_TEST_MAIN(ChangeLogTest)
#include "test_change_log.moc"
