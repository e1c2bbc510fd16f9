/*
 * Tests how task, daily and check records are created with defaults, written to an SQLite file
 * through ModelContainer and its main ModelContext, and read back. Each test opens one or more
 * containers on a fresh file in a temporary folder, edits through the context, then reopens a new
 * container or queries the file directly with Database and Statement to see what really reached
 * disk. Other containers on the same path stand for other programs, whose commits must be merged
 * without losing unsaved local edits. Refused writes are simulated with a trigger or a file-size
 * limit; the context must report the failure, keep its pending changes and write them once a later
 * save succeeds. Several tests set the autosave delay to 0 or turn watching off so that only
 * explicit save() and refresh() calls move data.
 */
#include "model/calendar.h"
#include "model/settings.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "model/store_toggles.h"
#include "platform/mirrored_container.h"
#include "rules_fixture.h"
#include "test_support.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <limits>
#include <map>
#include <set>

using namespace quillet;

class StoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Every test uses the same file name in one temporary folder shared by the whole class, so
    // init() must delete it between tests.
    QString path() const { return dir.filePath(QStringLiteral("Fernly.store")); }
    // Parses ISO dates with milliseconds and an offset; a malformed string yields an invalid
    // QDateTime rather than a test failure.
    static QDateTime at(const char* iso) { return QDateTime::fromString(iso, Qt::ISODateWithMs); }

private slots:
    void init() {
        // The -wal and -shm companions go too, so no journal left by an earlier test sits beside
        // the new file.
        QFile::remove(path());
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
    }

    void taskInitialiserClampsPriorityAndSetsFirstDay_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("stored");
        // The constructor clamps priority into 1..10: 0 becomes 1, 11 becomes 10, -40 becomes 1,
        // and 7 is kept.
        QTest::newRow("below") << 0 << 1;
        QTest::newRow("above") << 11 << 10;
        QTest::newRow("inside") << 7 << 7;
        QTest::newRow("far below") << -40 << 1;
    }
    void taskInitialiserClampsPriorityAndSetsFirstDay() {
        QFETCH(int, given);
        QFETCH(int, stored);
        const QDateTime day = at("2024-03-31T00:00:00.000+02:00");
        // The day given to the constructor is also copied into firstDay; with no day, firstDay
        // stays empty.
        TodoTask planned(QStringLiteral("a"), given, day);
        QCOMPARE(planned.priority(), stored);
        QCOMPARE(planned.firstDay(), std::optional<QDateTime>(day));
        TodoTask unplanned(QStringLiteral("b"), given, std::nullopt);
        QVERIFY(!unplanned.firstDay());
        QVERIFY(!unplanned.completedAt() && !unplanned.droppedAt());
        unplanned.setPriority(12); // only the initialiser clamps
        QCOMPARE(unplanned.priority(), 12);
    }

    void newRecordsHaveDefaults() {
        TodoTask a, b;
        // Each default-constructed record gets its own id, and listedAt is taken at construction,
        // so a record made later is never listed earlier.
        QVERIFY(a.id() != b.id());
        QVERIFY(a.listedAt() <= b.listedAt());
        DailyTask daily(QStringLiteral("Read"), 42);
        // The default weekdays mask is 127, all seven low bits set; the second constructor
        // argument becomes the order.
        QCOMPARE(daily.weekdays(), 127);
        QCOMPARE(daily.order(), 42);
    }

    void storeUrlFallsBackToDataFolderWithoutCreatingIt() {
        const QString url = storeURL();
        QVERIFY(url.endsWith(QStringLiteral("/Fernly.store")));
        QCOMPARE(QFileInfo(url).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(!QFileInfo::exists(QFileInfo(url).absolutePath()));
    }

    void everyFieldSurvivesSaveAndReopen() {
        const QUuid shared = QUuid::createUuid();
        const QDateTime day = at("2024-10-27T00:00:00.000+02:00");
        const QDateTime listed = at("2024-10-26T09:15:42.123+02:00");
        const QDateTime done = at("2024-10-27T18:01:02.987+01:00");
        {
            // The inner block destroys the first container before reopening, so everything read
            // below comes from the file and not from objects still in memory.
            auto container = std::make_unique<ModelContainer>(path());
            auto& ctx = container->mainContext();
            // Quotes and non-ASCII characters in the title check that text round-trips unchanged.
            auto full = std::make_shared<TodoTask>(QStringLiteral("Füll \"all\" ✓"), 8, day);
            full->setId(shared);
            full->setListedAt(listed);
            full->setFirstDay(day.addDays(-1));
            full->setCompletedAt(done);
            full->setDroppedAt(done.addMSecs(1));
            auto bare = std::make_shared<TodoTask>(QString(), 5, std::nullopt, listed);
            bare->setId(shared); // shared ids are two records all the same
            auto daily = std::make_shared<DailyTask>(QStringLiteral("Walk"), -3, listed);
            daily->setWeekdays(0b1000001);
            auto check = std::make_shared<DailyCheck>(daily->id(), day);
            ctx.insert(full);
            ctx.insert(bare);
            ctx.insert(daily);
            ctx.insert(check);
            ctx.save();
            // Two records sharing one id still get distinct persistent ids, so the id column is
            // not used as a unique key.
            QVERIFY(full->persistentId() != bare->persistentId());
        }
        auto container = std::make_unique<ModelContainer>(path());
        auto& ctx = container->mainContext();
        // Tasks come back in insertion order, so index 0 is the full record and index 1 the bare
        // one.
        QCOMPARE(ctx.tasks().size(), size_t(2));
        const auto& full = ctx.tasks()[0];
        const auto& bare = ctx.tasks()[1];
        QCOMPARE(full->id(), shared);
        QCOMPARE(bare->id(), shared);
        // The reopened context holds two separate objects even though their ids match.
        QVERIFY(full != bare);
        QCOMPARE(full->title(), QStringLiteral("Füll \"all\" ✓"));
        QCOMPARE(full->priority(), 8);
        QCOMPARE(full->day(), std::optional<QDateTime>(day));
        QCOMPARE(full->firstDay(), std::optional<QDateTime>(day.addDays(-1)));
        QCOMPARE(full->listedAt(), listed);
        QCOMPARE(full->completedAt(), std::optional<QDateTime>(done));
        QCOMPARE(full->droppedAt(), std::optional<QDateTime>(done.addMSecs(1)));
        QVERIFY(!bare->day() && !bare->firstDay() && !bare->completedAt() && !bare->droppedAt());
        QCOMPARE(bare->title(), QString());
        QCOMPARE(ctx.dailies().size(), size_t(1));
        QCOMPARE(ctx.dailies()[0]->title(), QStringLiteral("Walk"));
        QCOMPARE(ctx.dailies()[0]->order(), -3);
        QCOMPARE(ctx.dailies()[0]->weekdays(), 0b1000001);
        QCOMPARE(ctx.dailies()[0]->createdAt(), listed);
        QCOMPARE(ctx.checks().size(), size_t(1));
        QCOMPARE(ctx.checks()[0]->dailyID(), ctx.dailies()[0]->id());
        QCOMPARE(ctx.checks()[0]->day(), day);
        // A std::set of shared pointers orders by address, so a size of 2 confirms two distinct
        // objects rather than one object listed twice.
        std::set<TaskPtr> set(ctx.tasks().begin(), ctx.tasks().end());
        QCOMPARE(set.size(), size_t(2));

        // The layout other tools read: ids are 16-byte blobs in RFC 4122 order.
        Database raw(path(), Database::Mode::ReadOnly);
        // Dates are expected as SQLite reals, which typeof reports as real, and ZID as the raw 16
        // bytes of the uuid.
        Statement q(raw, "SELECT ZID, typeof(ZLISTEDAT) FROM ZTODOTASK ORDER BY Z_PK");
        QVERIFY(q.step());
        QCOMPARE(q.blob(0), shared.toRfc4122());
        QCOMPARE(q.text(1), QStringLiteral("real"));
    }

    void editReachesFileWithoutExplicitSave() {
        auto container = std::make_unique<ModelContainer>(path());
        auto& ctx = container->mainContext();
        auto task = std::make_shared<TodoTask>(QStringLiteral("x"));
        ctx.insert(task);
        task->setTitle(QStringLiteral("y"));
        // No save() call is made: autosave alone must clear hasChanges within two seconds, after
        // which a second container reads the new title from the file.
        QVERIFY(test::waitUntil([&] { return !ctx.hasChanges(); }, 2000));
        auto other = std::make_unique<ModelContainer>(path());
        QCOMPARE(other->mainContext().tasks().size(), size_t(1));
        QCOMPARE(other->mainContext().tasks()[0]->title(), QStringLiteral("y"));
    }

    void steadyEditsReachTheFileWithinAboutASecond() {
        // Every 100 ms a new title is set; after each wait, every edit made at least 1000 ms
        // earlier must already be readable through a separate read-only connection.
        constexpr int editEveryMs = 100;
        constexpr int edits = 30;
        constexpr qint64 inFileWithinMs = 1000;
        auto container = std::make_unique<ModelContainer>(path());
        auto& ctx = container->mainContext();
        auto task = std::make_shared<TodoTask>(QStringLiteral("0"));
        ctx.insert(task);
        Database reader(path(), Database::Mode::ReadOnly);
        auto stored = [&] {
            Statement title(reader, "SELECT ZTITLE FROM ZTODOTASK");
            // Titles are the edit numbers, so the stored title parsed as an int tells which edit
            // reached the file; -1 means the row is not there yet.
            return title.step() ? title.text(0).toInt() : -1;
        };
        QElapsedTimer clock;
        clock.start();
        // Entry 0 stands for the initial title "0" at time zero, so madeAt[i] lines up with title
        // i.
        std::vector<qint64> madeAt{0}; // edit i was made at madeAt[i]
        for (int i = 1; i <= edits; ++i) {
            task->setTitle(QString::number(i));
            madeAt.push_back(clock.elapsed());
            QTest::qWait(editEveryMs);
            const int inFile = stored();
            const qint64 now = clock.elapsed();
            // Edit i is made at about (i-1)*100 ms, so at now = 1250 ms edits 0 to 3 are at least
            // 1000 ms old and the stored title must be 3 or higher.
            for (int made = 0; made < int(madeAt.size()); ++made)
                if (now - madeAt[size_t(made)] >= inFileWithinMs)
                    QVERIFY2(inFile >= made, qPrintable(QStringLiteral("edit %1 of %2 ms ago is "
                                                                       "not in the file (%3)")
                                                            .arg(made)
                                                            .arg(now - madeAt[size_t(made)])
                                                            .arg(inFile)));
        }
    }

    void changesAreCoalescedIntoOneNotification() {
        auto container = std::make_unique<ModelContainer>(path());
        auto& ctx = container->mainContext();
        QSignalSpy spy(&ctx, &ModelContext::changed);
        auto task = std::make_shared<TodoTask>(QStringLiteral("x"));
        ctx.insert(task);
        task->setPriority(9);
        task->setTitle(QStringLiteral("z"));
        // An insert and two field edits made together must give one changed signal; the extra 50
        // ms wait catches any late second emission.
        QVERIFY(spy.wait(1000));
        QTest::qWait(50);
        QCOMPARE(spy.count(), 1);
    }

    void anotherConnectionsCommitIsMergedKeepingUnsavedEdits() {
        auto window = std::make_unique<ModelContainer>(path());
        auto& ctx = window->mainContext();
        ctx.setAutosaveDelay(0);
        auto task = std::make_shared<TodoTask>(QStringLiteral("Call"), 5, std::nullopt);
        auto doomed = std::make_shared<TodoTask>(QStringLiteral("Gone soon"));
        ctx.insert(task);
        ctx.insert(doomed);
        // The explicit save makes both rows exist in the file before the second container opens
        // and loads them.
        ctx.save();

        // A second container on the same file stands for another program: it completes the first
        // task, deletes the second, adds a new one and commits.
        auto action = std::make_unique<ModelContainer>(path());
        auto& other = action->mainContext();
        QCOMPARE(other.tasks().size(), size_t(2));
        const QDateTime done = QDateTime::currentDateTime();
        other.tasks()[0]->setCompletedAt(done);
        other.remove(other.tasks()[1]);
        other.insert(std::make_shared<TodoTask>(QStringLiteral("New elsewhere")));
        other.save();

        task->setPriority(9); // unsaved here, another field of the same record
        QSignalSpy spy(&ctx, &ModelContext::changed);
        // The first context must take in the foreign commit without a refresh() call, applying the
        // completion to the very object it already holds.
        QVERIFY(
            test::waitUntil([&] { return ctx.tasks().size() == 2 && task->completedAt(); }, 1000));
        // The changed signal may already have fired during the wait above, so the count is checked
        // before waiting for more.
        QVERIFY(spy.count() >= 1 || spy.wait(500));
        QCOMPARE(task->priority(), 9);
        QCOMPARE(task->completedAt(), std::optional<QDateTime>(done));
        QCOMPARE(ctx.tasks()[1]->title(), QStringLiteral("New elsewhere"));
        // The task deleted elsewhere is detached from this context: context() returns null.
        QVERIFY(!doomed->context());

        // Both edits end up in the file.
        auto third = std::make_unique<ModelContainer>(path());
        // A third container shows the foreign completion and the local priority both in the file,
        // so the merge did not discard the edit made here.
        QCOMPARE(third->mainContext().tasks()[0]->priority(), 9);
        QVERIFY(third->mainContext().tasks()[0]->completedAt());
    }

    void failedAutosaveIsLoggedOnceKeptAndRetried() {
        auto container = std::make_unique<ModelContainer>(path());
        auto& ctx = container->mainContext();
        ctx.setAutosaveDelay(50);
        Database other(path(), Database::Mode::ReadWrite); // makes writes fail, as a full disk
        // A trigger added through a second connection aborts every insert into the task table, so
        // each autosave of the pending insert fails with the trigger's message.
        other.exec("CREATE TRIGGER refuse BEFORE INSERT ON ZTODOTASK "
                   "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        const test::CapturedLog log;
        QSignalSpy failed(&ctx, &ModelContext::saveFailed);
        ctx.insert(std::make_shared<TodoTask>(QStringLiteral("Must not be lost")));
        // Tried again at each deadline, with no further change.
        QVERIFY(test::waitUntil([&] { return failed.count() >= 3; }, 3000));
        QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("disk is full")));
        // A failed save leaves the insert pending instead of dropping it.
        QVERIFY(ctx.hasChanges());
        QCOMPARE(log.count("quillet.store", QtWarningMsg, "disk is full"), 1); // once a failure

        other.exec("DROP TRIGGER refuse");
        // With the trigger gone, a later retry writes the row with no further edit needed, and
        // exactly one task is in the file.
        QVERIFY(test::waitUntil([&] { return !ctx.hasChanges(); }, 3000));
        QCOMPARE(ModelContainer(path()).mainContext().tasks().size(), size_t(1));
        // Still one warning after the retries and the final success.
        QCOMPARE(log.count("quillet.store", QtWarningMsg, "disk is full"), 1);
    }

    // A save the disk refuses midway (the file-size limit) is rolled back whole: once writes
    // go through again, the next save writes every pending insert, edit and deletion, once.
    void saveRefusedByTheFileSizeLimitWritesEverythingOnceAllowed() {
        auto container = std::make_unique<ModelContainer>(path());
        auto& ctx = container->mainContext();
        ctx.setAutosaveDelay(0);
        // With watching off this context takes in nothing from the file, so only its own saves
        // happen while the limit is in force.
        ctx.setWatching(false);
        for (const char* title : {"Saved", "Edited", "Removed"})
            ctx.insert(std::make_shared<TodoTask>(QString::fromLatin1(title)));
        ctx.save();
        const TaskList saved = ctx.tasks();
        {
            // The limit is sized from largestStoreFile(path()); the test relies on the 25 inserts
            // with titles over 360 characters needing more room than that, so the save fails
            // midway. The limit is lifted when the block ends.
            const test::FileSizeLimit limit(test::FileSizeLimit::largestStoreFile(path()));
            const test::CapturedLog log; // the failure's warning is expected
            saved[1]->setTitle(QStringLiteral("Edited while refused"));
            ctx.remove(saved[2]);
            for (int i = 0; i < 25; ++i)
                ctx.insert(std::make_shared<TodoTask>(QStringLiteral("Typed %1 ").arg(i) +
                                                      QString(360, QLatin1Char('x'))));
            // Failing twice in a row shows a refused save can be attempted again while everything
            // it held stays pending.
            for (int attempt = 0; attempt < 2; ++attempt)
                QVERIFY_THROWS_EXCEPTION(StoreError, ctx.save());
        }
        QVERIFY(ctx.hasChanges());
        // With the limit gone, one save must write the edit, the removal and all 25 inserts and
        // leave nothing pending.
        ctx.save();
        QVERIFY(!ctx.hasChanges());

        QStringList held;
        std::set<qint64> keys;
        for (const TaskPtr& task : ctx.tasks()) {
            held << task->title();
            keys.insert(task->persistentId());
        }
        // 27 = 3 saved - 1 removed + 25 inserted.
        QCOMPARE(held.size(), 27);
        QCOMPARE(keys.size(), size_t(27)); // a row of its own each
        container.reset();
        ModelContainer reader(path());
        QStringList stored;
        for (const TaskPtr& task : reader.mainContext().tasks())
            stored << task->title();
        // The reopened file lists the same titles in the same order as the context, so every
        // pending change was written exactly once: no duplicates and no missing rows.
        QCOMPARE(stored, held);
    }

    void windowTogglesStartFromTheFilesLatestState() {
        auto window = std::make_unique<ModelContainer>(path());
        auto& ctx = window->mainContext();
        ctx.setAutosaveDelay(0);
        ctx.setWatching(false); // the window has not looked at the file since
        auto task = std::make_shared<TodoTask>(QStringLiteral("Shared"), 5, std::nullopt);
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Shared daily"), 0);
        ctx.insert(task);
        ctx.insert(daily);
        ctx.save();
        const QDateTime day = startOfDay(QDateTime::currentDateTime());
        {
            auto action = std::make_unique<ModelContainer>(path());
            auto& other = action->mainContext();
            // The other container marks the task done and checks the daily for today, then
            // commits, while the window's objects still show both open.
            other.tasks()[0]->toggle(QDateTime::currentDateTime());
            other.insert(std::make_shared<DailyCheck>(daily->id(), day));
            other.save();
        }
        // Both toggle helpers must start from the file's current state, so each undoes the other
        // program's mark instead of setting it a second time.
        toggleTaskInStore(task, QDateTime::currentDateTime());
        toggleDailyInStore(ctx, *daily, day);
        // Both toggles undid the other program's: open again, no mark.
        auto reader = std::make_unique<ModelContainer>(path());
        QVERIFY(!reader->mainContext().tasks()[0]->isDone());
        QCOMPARE(reader->mainContext().checks().size(), size_t(0));
        QVERIFY(!task->isDone());
        QCOMPARE(ctx.checks().size(), size_t(0));
    }

    void saveWritesOnlyChangedFields() {
        auto a = std::make_unique<ModelContainer>(path());
        a->mainContext().setAutosaveDelay(0);
        a->mainContext().setWatching(false);
        auto task = std::make_shared<TodoTask>(QStringLiteral("t"));
        a->mainContext().insert(task);
        a->mainContext().save();
        auto b = std::make_unique<ModelContainer>(path());
        b->mainContext().tasks()[0]->setTitle(QStringLiteral("from b"));
        b->mainContext().save();
        task->setPriority(2); // a has not seen b's title
        // a's save must write only the priority column; writing the whole row from a's stale copy
        // would put back the title "t" over b's.
        a->mainContext().save();
        auto c = std::make_unique<ModelContainer>(path());
        QCOMPARE(c->mainContext().tasks()[0]->title(), QStringLiteral("from b"));
        QCOMPARE(c->mainContext().tasks()[0]->priority(), 2);
    }

    // A save writes the records edited since the last one, whatever became of them meanwhile.
    void editsReachTheFileWhateverHappenedToTheRecordMeanwhile() {
        auto a = std::make_unique<ModelContainer>(path());
        ModelContext& ctx = a->mainContext();
        ctx.setAutosaveDelay(0);
        ctx.setWatching(false);
        for (int i = 0; i < 50; ++i)
            ctx.insert(std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i)));
        ctx.save();
        const TaskList tasks = ctx.tasks();

        // 30 is edited twice and the last values must win; 10 gets a plain edit; 20 is edited and
        // then removed; 40 is edited and then deleted by another program.
        tasks[30]->setPriority(9);
        tasks[10]->setPriority(8);
        tasks[30]->setTitle(QStringLiteral("Edited twice"));
        tasks[20]->setPriority(7); // then removed: its row goes, nothing else of it
        ctx.remove(tasks[20]);
        tasks[40]->setPriority(6); // then deleted by another program
        {
            auto other = std::make_unique<ModelContainer>(path());
            other->mainContext().remove(other->mainContext().tasks()[40]);
            other->mainContext().save();
        }
        // refresh() takes in the other program's deletion, detaching task 40 while its priority
        // edit is still pending; the save must then neither fail nor bring the row back.
        ctx.refresh();
        QVERIFY(!tasks[40]->context());
        auto fresh = std::make_shared<TodoTask>(QStringLiteral("New"));
        ctx.insert(fresh);
        // An edit to a record inserted since the last save is written along with its insert.
        fresh->setPriority(1);
        ctx.save();
        QVERIFY(!ctx.hasChanges());
        tasks[10]->setPriority(2); // the next save still sees a record saved before
        QVERIFY(ctx.hasChanges());
        ctx.save();
        QVERIFY(!ctx.hasChanges());

        auto reader = std::make_unique<ModelContainer>(path());
        std::map<QString, qint64> stored;
        for (const TaskPtr& task : reader->mainContext().tasks())
            stored[task->title()] = task->priority();
        QCOMPARE(stored.size(), size_t(49)); // 50 - 2 + 1
        QCOMPARE(stored[QStringLiteral("Edited twice")], 9);
        QCOMPARE(stored[QStringLiteral("Task 10")], 2);
        QCOMPARE(stored[QStringLiteral("New")], 1);
        QVERIFY(!stored.count(QStringLiteral("Task 20")) &&
                !stored.count(QStringLiteral("Task 40")));
        // A task never edited keeps the priority it had at insert, which reads as 5 here.
        QCOMPARE(stored[QStringLiteral("Task 11")], 5);
    }

    void removedRecordsLeaveTheStore() {
        {
            auto a = std::make_unique<ModelContainer>(path());
            auto& ctx = a->mainContext();
            ctx.insert(std::make_shared<TodoTask>(QStringLiteral("keep")));
            ctx.insert(std::make_shared<TodoTask>(QStringLiteral("drop")));
            ctx.save();
            ctx.remove(ctx.tasks()[1]);
            QCOMPARE(ctx.tasks().size(), size_t(1));
        } // closing saves what is pending
        auto b = std::make_unique<ModelContainer>(path());
        QCOMPARE(b->mainContext().tasks().size(), size_t(1));
        QCOMPARE(b->mainContext().tasks()[0]->title(), QStringLiteral("keep"));
    }

    void removingAListedRecordRemovesExactlyThatOne() {
        {
            auto a = std::make_unique<ModelContainer>(path());
            auto& ctx = a->mainContext();
            for (const char* title : {"first", "second", "third"})
                ctx.insert(std::make_shared<TodoTask>(QString::fromLatin1(title)));
            ctx.save();
            const TaskPtr next = ctx.tasks()[1];
            ctx.remove(ctx.tasks()[0]); // an element of the very list the removal changes
            // Removing index 0 must not also affect the element that followed it: that record
            // stays attached to this context.
            QCOMPARE(next->context(), &ctx);
            ctx.save();
        }
        auto b = std::make_unique<ModelContainer>(path());
        QCOMPARE(b->mainContext().tasks().size(), size_t(2));
        QCOMPARE(b->mainContext().tasks()[0]->title(), QStringLiteral("second"));
        QCOMPARE(b->mainContext().tasks()[1]->title(), QStringLiteral("third"));
    }

    void unreadableStoresThrow_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("folder") << "folder";
    }
    void unreadableStoresThrow() {
        QFETCH(QString, kind);
        const QString p = dir.filePath("bad-" + kind + ".store");
        if (kind == "text") {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else {
            QVERIFY(QDir().mkpath(p));
        }
        // A file of 4096 'x' bytes has no database header and a folder cannot be opened as a file;
        // both must make the container's constructor throw StoreError.
        QVERIFY_THROWS_EXCEPTION(StoreError, std::make_unique<ModelContainer>(p));
    }

    void storedDatesBeyondTheCalendarReadAsNone_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("readable");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("ordinary") << 7.5e8 << true;
        QTest::newRow("last moment of 9999") << 253402300799.999 - 978307200 << true;
        // 9.2e15 seconds times 1000 is close to the largest 64-bit integer, so these rows and the
        // ones beyond check that the conversion to milliseconds cannot overflow into a wrong date.
        QTest::newRow("near the largest ms count") << 9.2e15 << false;
        QTest::newRow("near the smallest ms count") << -9.2e15 << false;
        QTest::newRow("beyond any integer") << 1e300 << false;
        QTest::newRow("below any integer") << -1e300 << false;
        QTest::newRow("infinity") << inf << false;
        QTest::newRow("minus infinity") << -inf << false;
    }
    void storedDatesBeyondTheCalendarReadAsNone() {
        QFETCH(double, seconds);
        QFETCH(bool, readable);
        {
            auto container = std::make_unique<ModelContainer>(path());
            container->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("edge")));
            container->mainContext().save();
            // The raw UPDATE goes past the model, so values it would never write reach the ZDAY
            // column.
            Statement write(container->database(), "UPDATE ZTODOTASK SET ZDAY = ?");
            // Bound as a double, so huge values and infinities are stored as reals.
            write.bind(1, seconds);
            write.step();
        }
        auto container = std::make_unique<ModelContainer>(path());
        const TaskPtr task = container->mainContext().tasks().at(0);
        QCOMPARE(task->day().has_value(), readable);
        if (readable)
            QCOMPARE(task->day()->toMSecsSinceEpoch(), std::llround((seconds + 978307200) * 1000));
        // An edit of another field leaves the stored value as it was.
        task->setTitle(QStringLiteral("edited"));
        container->mainContext().save();
        Statement read(container->database(), "SELECT ZDAY FROM ZTODOTASK");
        QVERIFY(read.step());
        // The exact double comes back, so the save of the title left ZDAY untouched and did not
        // write back an unreadable day as empty or altered.
        QCOMPARE(read.real(0), seconds);
    }

    void rowsWithoutAUsableKeyAreLeftAloneAndNeverCopied() {
        {
            // A task table another tool made, whose Z_PK is not the row id and so may hold
            // anything.
            Database db(path(), Database::Mode::ReadWriteCreate);
            // Z_PK here is a plain INTEGER column, not the row id, so it can hold text, null, a
            // real or a negative number; of the five rows only the one keyed 1 is expected to
            // load.
            db.exec("CREATE TABLE ZTODOTASK (Z_PK INTEGER, Z_ENT INTEGER, Z_OPT INTEGER, "
                    "ZID BLOB, ZTITLE VARCHAR, ZPRIORITY INTEGER, ZDAY TIMESTAMP, "
                    "ZFIRSTDAY TIMESTAMP, ZLISTEDAT TIMESTAMP, ZCOMPLETEDAT TIMESTAMP, "
                    "ZDROPPEDAT TIMESTAMP);"
                    "INSERT INTO ZTODOTASK (Z_PK, Z_OPT, ZTITLE, ZPRIORITY, ZLISTEDAT) VALUES "
                    "(1, 1, 'usable', 5, 0), ('abc', 1, 'text key', 5, 0), "
                    "(NULL, 1, 'no key', 5, 0), (2.5, 1, 'real key', 5, 0), "
                    "(-4, 1, 'negative key', 5, 0)");
        }
        // Three rounds of opening, editing and saving: each must update only the usable row and
        // never copy the others, and the task added in round 0 must not be inserted again.
        for (int round = 0; round < 3; ++round) {
            auto container = std::make_unique<ModelContainer>(path());
            auto& ctx = container->mainContext();
            QCOMPARE(test::titles(ctx.tasks()).first(), QStringLiteral("usable"));
            ctx.tasks()[0]->setPriority(round + 1);
            if (round == 0) ctx.insert(std::make_shared<TodoTask>(QStringLiteral("added")));
            ctx.save();
        }
        auto container = std::make_unique<ModelContainer>(path());
        QCOMPARE(test::titles(container->mainContext().tasks()), QStringList({"usable", "added"}));
        // 3 is round 2's priority, round + 1, the last write.
        QCOMPARE(container->mainContext().tasks()[0]->priority(), 3);
        Statement count(container->database(), "SELECT count(*) FROM ZTODOTASK");
        QVERIFY(count.step());
        QCOMPARE(count.integer(0), 6); // the five rows as they were, and the one added
    }

    void refusedStoresAreLeftAsTheyWere_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // Each refused kind must throw StoreError whose message contains the reason, and leave the
        // file byte for byte as it was with no companion files; the damaged row's empty reason is
        // contained in any message.
        QTest::newRow("newer schema, rollback journal") << "newer"
                                                        << "schema version 2.0.0";
        QTest::newRow("newer schema, write-ahead log") << "newer-wal"
                                                       << "schema version 2.0.0";
        QTest::newRow("another program's database") << "foreign"
                                                    << "not a Quillet store";
        QTest::newRow("damaged file") << "damaged"
                                      << "";
    }
    void refusedStoresAreLeftAsTheyWere() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString p = dir.filePath("refused-" + kind + ".store");
        if (kind == "damaged") {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The 16 bytes are the header string with its trailing zero, followed by 8192 filler
            // bytes, so the file starts like a database but its pages are not valid.
            f.write(QByteArray("SQLite format 3", 16) + QByteArray(8192, '\x5a'));
        } else {
            Database db(p, Database::Mode::ReadWriteCreate);
            if (kind == "foreign") {
                db.exec("CREATE TABLE contacts (name TEXT, phone TEXT);"
                        "INSERT INTO contacts VALUES ('Ada', '555');");
            } else {
                // Switching to WAL before building the schema checks that even a store in WAL mode
                // is refused without a -wal or -shm file being left behind.
                if (kind == "newer-wal") db.exec("PRAGMA journal_mode=WAL");
                prepareSchema(db);
                // A schema built the usual way, then marked with a newer version in the metadata
                // table.
                db.exec("UPDATE Z_METADATA SET Z_VALUE = '2.0.0' WHERE Z_KEY = 'schemaVersion'");
            }
        }
        QFile file(p);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        try {
            ModelContainer container(p);
            // Reaching this line means the container accepted the store, which fails the test.
            QFAIL("the store was opened");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before); // byte for byte
        QVERIFY(!QFileInfo::exists(p + "-wal"));
        QVERIFY(!QFileInfo::exists(p + "-shm"));
        QVERIFY(!QFileInfo::exists(p + "-journal"));
    }

    void emptyFileBecomesAStore() {
        const QString p = dir.filePath("empty.store");
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A zero-byte file is accepted and turned into a new store, unlike the unreadable files
        // above.
        auto container = std::make_unique<ModelContainer>(p);
        container->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("first")));
        container->mainContext().save();
        QCOMPARE(ModelContainer(p).mainContext().tasks().size(), size_t(1));
    }

    void containerCreatesMissingFolder() {
        const QString p = dir.filePath("deep/er/Fernly.store");
        // With the second argument true, the test expects the file to be created inside the new
        // nested folders and the container to report isMirrored().
        auto c = makeContainer(p, true);
        QVERIFY(QFileInfo::exists(p));
        QVERIFY(c->isMirrored());
    }
};

QUILLET_TEST_MAIN(StoreTest)
#include "test_store.moc"
