// The window's store read in two steps: the recent rows at once, the history on a thread.
#include "model/calendar.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include "model/store_date.h"
#include "model/store_preload.h"
#include "rules_fixture.h"
#include "test_support.h"
#include <QSignalSpy>
#include <set>

using namespace quillet;
using test::titles;

// Each test builds a store file in a temporary directory with a writer container, closes the
// writer, and then opens the file the way the window does. The recent rows are read at once and
// the rest later, and the results are checked against a container that reads the whole file.
class StoreLoadingTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Every test uses this one file name. init deletes it and its journal files so each test
    // starts with no store.
    QString path() const { return dir.filePath(QStringLiteral("Fernly.store")); }
    // Days count from today's midnight, not from the current time, so daysAgo(n) is always a
    // midnight n days back.
    static QDateTime today() { return startOfDay(QDateTime::currentDateTime()); }
    static QDateTime daysAgo(int n) { return addDays(today(), -n); }

    // One task per case, named for it; returns the titles expected among the recent rows.
    QStringList fillTasks(ModelContext& ctx) {
        // Each task gets the same fourth constructor argument, a minute past 400 days ago, so that
        // value never decides which rows count as recent.
        const auto add = [&](const char* title, std::optional<QDateTime> day, bool done,
                             bool dropped = false) {
            auto t = std::make_shared<TodoTask>(QString::fromLatin1(title), 5, day,
                                                daysAgo(400).addSecs(60));
            // A done task finishes an hour after its day. With no day it finishes 300 days ago
            // plus an hour, so an unplanned done task has no recent date.
            if (done) t->setCompletedAt(day.value_or(daysAgo(300)).addSecs(3600));
            if (dropped) t->setDroppedAt(day.value_or(daysAgo(300)).addSecs(7200));
            ctx.insert(t);
        };
        // The order of the adds is the store order, and the returned list keeps that same order
        // for the recent ones.
        add("old done", daysAgo(300), true);
        add("old open", daysAgo(300), false);
        add("old dropped", daysAgo(30), false, true);
        add("unplanned done", std::nullopt, true);
        add("unplanned open", std::nullopt, false);
        add("this week done", daysAgo(3), true);
        add("today open", today(), false);
        add("next week", addDays(today(), 7), false);
        // These two tasks mark the boundary. A done task whose day is exactly recentDays back is
        // still recent, and one a day earlier is history.
        add("just before the recent days", daysAgo(ModelContext::recentDays + 1), true);
        add("first of the recent days", daysAgo(ModelContext::recentDays), true);
        ctx.save();
        // The open tasks are recent whatever their day ("old open", "unplanned open", "next
        // week"). The done ones are recent only from the cutoff on, and the dropped one is left
        // out.
        return {"old open",   "unplanned open", "this week done",
                "today open", "next week",      "first of the recent days"};
    }

    // Every task and check of a fresh context that reads the whole file at once.
    static QStringList fileTitles(const QString& path) {
        ModelContainer reader(path);
        return titles(reader.mainContext().tasks());
    }

private slots:
    // The -wal and -shm files are removed too, so a journal left by an earlier test cannot be
    // replayed into the new file.
    void init() {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
    }

    // The tasks are recent and history mixed, and the daily has checks 30, 9, 8, 1 and 0 days
    // back. The first read must hold only the recent ones, and after the merge every row must be
    // there in key order.
    void theFirstScreensRowsComeFirstThenEveryRowInStoreOrder() {
        QStringList recent;
        {
            // The writer lives in its own block so that it is closed before anything reads the
            // file.
            ModelContainer writer(path());
            recent = fillTasks(writer.mainContext());
            const auto daily = std::make_shared<DailyTask>(QStringLiteral("Walk"), 0, daysAgo(40));
            writer.mainContext().insert(daily);
            for (int n : {30, 9, 8, 1, 0})
                writer.mainContext().insert(std::make_shared<DailyCheck>(daily->id(), daysAgo(n)));
            writer.mainContext().save();
        }
        const QStringList all = fileTitles(path());

        // The recentFirst constructor returns with only the recent rows. Watching is turned off so
        // that nothing but the load changes the lists while they are checked.
        ModelContainer window(path(), ModelContext::Loading::recentFirst);
        ModelContext& ctx = window.mainContext();
        ctx.setWatching(false);
        QCOMPARE(titles(ctx.tasks()), recent);
        QCOMPARE(ctx.dailies().size(), size_t(1));
        // The cutoff is the midnight recentDays back. The checks 9 and 30 days back fall before
        // it, and those 8, 1 and 0 days back are on or after it.
        QCOMPARE(ctx.checks().size(), size_t(3)); // the last eight days' and today's
        // This pointer is kept so the test can show that the merge reuses the first read's records
        // and does not replace them.
        const TaskPtr first = ctx.tasks().front();

        ctx.finishLoading();
        QVERIFY(!ctx.isLoading());
        QCOMPARE(titles(ctx.tasks()), all);
        QCOMPARE(ctx.checks().size(), size_t(5));
        // History rows are placed by key among the recent ones, not appended, so the whole list
        // ends in persistentId order.
        QVERIFY(std::is_sorted(ctx.tasks().begin(), ctx.tasks().end(), [](auto& a, auto& b) {
            return a->persistentId() < b->persistentId();
        }));
        // The records of the first read are the ones kept.
        QVERIFY(std::find(ctx.tasks().begin(), ctx.tasks().end(), first) != ctx.tasks().end());
        // Taking in the history is not a local edit, so nothing is left pending to be written
        // back.
        QVERIFY(!ctx.hasChanges());
    }

    // finishLoading is not called here, so the history has to arrive on its own. The spy is
    // attached first so that a changed signal sent while waiting is still counted.
    void theHistoryArrivesByItselfAndIsAnnounced() {
        {
            ModelContainer writer(path());
            fillTasks(writer.mainContext());
        }
        ModelContainer window(path(), ModelContext::Loading::recentFirst);
        QSignalSpy changed(&window.mainContext(), &ModelContext::changed);
        QVERIFY(test::waitUntil([&] { return !window.mainContext().isLoading(); }));
        QTRY_VERIFY(changed.count() >= 1);
        QCOMPARE(titles(window.mainContext().tasks()), fileTitles(path()));
    }

    void editsAndDeletesMadeBeforeTheHistoryArrivesStand() {
        {
            ModelContainer writer(path());
            fillTasks(writer.mainContext());
        }
        ModelContainer window(path(), ModelContext::Loading::recentFirst);
        ModelContext& ctx = window.mainContext();
        // Changes are made while only the recent rows are loaded: a recent row is removed, another
        // is edited, and a new one is added.
        ctx.setAutosaveDelay(0);
        const auto find = [&](const char* title) {
            for (const TaskPtr& t : ctx.tasks())
                if (t->title() == QLatin1String(title)) return t;
            return TaskPtr();
        };
        ctx.remove(find("old open"));
        find("today open")->setPriority(9);
        ctx.insert(std::make_shared<TodoTask>(QStringLiteral("added"), 5, today()));
        // The history arriving must not bring back the removed "old open" or overwrite the
        // priority set above.
        ctx.finishLoading();
        QVERIFY(!find("old open"));
        QCOMPARE(find("today open")->priority(), 9);
        QCOMPARE(titles(ctx.tasks()).back(), QStringLiteral("added"));
        // fillTasks made 10 tasks. One was removed and one added, so 10 - 1 + 1 = 10.
        QCOMPARE(ctx.tasks().size(), size_t(10));
        // After the save, the file lists the same titles in the same order, so "added" was stored
        // after every earlier row.
        ctx.save();
        QCOMPARE(fileTitles(path()), titles(ctx.tasks()));
    }

    void anotherProgramsCommitDuringTheLoadIsTakenIn() {
        {
            ModelContainer writer(path());
            fillTasks(writer.mainContext());
        }
        ModelContainer window(path(), ModelContext::Loading::recentFirst);
        ModelContext& ctx = window.mainContext();
        // Done tasks with old days are history, and open tasks are recent, so this commit moves
        // one row each way after the window's first read.
        ctx.setWatching(false); // only the load itself looks at the file
        {
            // Done moves an open old task into the history; reopening moves a done one out.
            ModelContainer other(path());
            // The other container reads the whole file, so it can reach "old done", which the
            // window has not read yet.
            for (const TaskPtr& t : other.mainContext().tasks()) {
                if (t->title() == QLatin1String("old open")) t->setCompletedAt(daysAgo(299));
                if (t->title() == QLatin1String("old done")) t->setCompletedAt(std::nullopt);
            }
            other.mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("other's")));
            other.mainContext().save();
        }
        ctx.finishLoading();
        QCOMPARE(titles(ctx.tasks()), fileTitles(path()));
        std::set<qint64> keys;
        for (const TaskPtr& t : ctx.tasks()) {
            // insert returns false for a key already in the set. A row that moved between the
            // recent and history sets must not be listed twice.
            QVERIFY(keys.insert(t->persistentId()).second); // each row once
            if (t->title() == QLatin1String("old open")) QVERIFY(t->isDone());
            if (t->title() == QLatin1String("old done")) QVERIFY(!t->isDone());
        }
    }

    // The recent rows read ahead on a thread (while the program starts) make the same lists as
    // reading them when the store opens, whatever another program wrote in between.
    void rowsReadAheadEndAsTheFileHasThem_data() {
        // between holds SQL run by another connection after the rows were read ahead and before
        // the window opens. An empty value writes nothing.
        QTest::addColumn<QString>("between");
        QTest::newRow("nothing") << "";
        QTest::newRow("recent and old rows written")
            << "UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZPRIORITY = 9 WHERE ZTITLE = 'today open';"
               "UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZCOMPLETEDAT = NULL "
               "WHERE ZTITLE = 'old done';"
               "DELETE FROM ZTODOTASK WHERE ZTITLE = 'next week';"
               "INSERT INTO ZTODOTASK (Z_ENT, Z_OPT, ZTITLE, ZPRIORITY) VALUES (1, 1, 'new', 5)";
        // The extra table changes the schema without touching the task rows, and the second
        // statement still edits a row the preload read.
        QTest::newRow("the schema changed") << "CREATE TABLE ZSOMETHINGELSE (x);"
                                               "UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, "
                                               "ZPRIORITY = 2 WHERE ZTITLE = 'old open'";
    }
    void rowsReadAheadEndAsTheFileHasThem() {
        QFETCH(QString, between);
        {
            ModelContainer writer(path());
            fillTasks(writer.mainContext());
        }
        StorePreload preload(path());
        // Rows read for one path are not handed out for another, and take returns an empty
        // optional.
        QVERIFY(!preload.take(path() + QStringLiteral(".other"))); // read for another file
        // A second preload is made for the real take, so the result does not depend on what the
        // mismatched take left behind.
        StorePreload again(path());
        std::optional<ModelContext::RecentRows> rows = again.take(path());
        QVERIFY(rows);
        if (!between.isEmpty()) {
            Database other(path(), Database::Mode::ReadWrite);
            other.exec(between.toUtf8().constData());
        }
        // The container starts from the rows read ahead, which may be older than the file after
        // the write above.
        ModelContainer window(path(), std::move(*rows));
        ModelContext& ctx = window.mainContext();
        ctx.setWatching(false);
        // The reference opens after the write, so its recent rows are what the file holds now. The
        // preloaded window must match it in order, priority and done state, not just in titles.
        ModelContainer reference(path(), ModelContext::Loading::recentFirst);
        QCOMPARE(titles(ctx.tasks()), titles(reference.mainContext().tasks()));
        for (size_t i = 0; i < ctx.tasks().size(); ++i) {
            QCOMPARE(ctx.tasks()[i]->priority(), reference.mainContext().tasks()[i]->priority());
            QCOMPARE(ctx.tasks()[i]->isDone(), reference.mainContext().tasks()[i]->isDone());
        }
        ctx.finishLoading();
        QCOMPARE(titles(ctx.tasks()), fileTitles(path()));
        // Bringing stale preloaded rows up to date counts as no local change.
        QVERIFY(!ctx.hasChanges());
    }

    // A store written before the indexes of the recent rows gains them when it opens.
    void aStoreWithoutTheRecentIndexesGainsThem() {
        QStringList recent;
        {
            ModelContainer writer(path());
            recent = fillTasks(writer.mainContext());
        }
        // The lambda counts the indexes whose names match the Z_Z* pattern, and gives -1 if the
        // count query returns no row.
        const auto indexes = [&] {
            Database db(path(), Database::Mode::ReadOnly);
            Statement count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                "name GLOB 'Z_Z*'");
            return count.step() ? count.integer(0) : -1;
        };
        // A store written by a container has three such indexes: two on ZTODOTASK and one on
        // ZDAILYCHECK.
        QCOMPARE(indexes(), 3);
        {
            Database db(path(), Database::Mode::ReadWrite);
            db.exec("DROP INDEX Z_ZTODOTASK_ZDAY; DROP INDEX Z_ZTODOTASK_OPEN; "
                    "DROP INDEX Z_ZDAILYCHECK_ZDAY");
        }
        QCOMPARE(indexes(), 0);
        // Opening with recentFirst builds the missing indexes again. The recent rows come out the
        // same as in a store that had them.
        ModelContainer window(path(), ModelContext::Loading::recentFirst);
        QCOMPARE(titles(window.mainContext().tasks()), recent);
        QCOMPARE(indexes(), 3);
    }

    void nothingIsReadAheadForAStoreNotThereYet() {
        StorePreload preload(path());
        QVERIFY(!preload.take(path()));
        // Opening a missing file for reading must not create it. A later open would otherwise find
        // an empty file where no store existed.
        QVERIFY(!QFileInfo::exists(path())); // and nothing was made
    }

    void recentAndHistoryTogetherAreEveryRowOnce() {
        {
            ModelContainer writer(path());
            fillTasks(writer.mainContext());
        }
        {
            // Values no date reads from: the task counts as open, so it is recent.
            Database db(path(), Database::Mode::ReadWrite);
            // 1e300 is too large to be read as a date, so the task counts as not done.
            db.exec("UPDATE ZTODOTASK SET ZCOMPLETEDAT = 1e300 WHERE ZTITLE = 'old done'");
            db.exec("UPDATE ZTODOTASK SET ZDAY = 'soon' WHERE ZTITLE = 'unplanned done'");
            db.exec("UPDATE ZTODOTASK SET ZDAY = x'00' WHERE ZTITLE = 'this week done'");
            db.exec("UPDATE ZTODOTASK SET ZCOMPLETEDAT = 'yesterday' "
                    "WHERE ZTITLE = 'just before the recent days'");
            // The four checks have no day, day 0, a text day and a day far in the future. By the
            // rule stated below, the first two are history and the last two are recent.
            db.exec("INSERT INTO ZDAILYCHECK (Z_ENT, Z_OPT, ZDAY) VALUES (3, 1, NULL), (3, 1, 0), "
                    "(3, 1, 'today'), (3, 1, 1e300)");
        }
        Database db(path(), Database::Mode::ReadOnly);
        // The cutoff is the same midnight recentDays back that the window uses, converted into the
        // store's own seconds.
        const double cutoff = toStoreSeconds(daysAgo(ModelContext::recentDays));
        const auto read = [&](RowSet set) {
            QStringList found;
            EntityRows::Cursor row = EntityRows(db, TodoTask::entity()).scan(set, cutoff);
            while (row.next())
                found << std::get<QString>(row.value(TodoTask::TitleField));
            return found;
        };
        const QStringList recent = read(RowSet::recent), history = read(RowSet::history);
        QVERIFY(recent.contains(QStringLiteral("old done")));
        QVERIFY(recent.contains(QStringLiteral("unplanned done")));
        QVERIFY(recent.contains(QStringLiteral("this week done")));
        // All the done rows with unreadable values became recent, so only the dropped task is left
        // in history.
        QCOMPARE(history, (QStringList{"old dropped"}));
        // Both lists are sorted so that only their contents are compared. A row read by both sets
        // would show up as an extra entry and fail the comparison.
        QStringList both = recent + history;
        both.sort();
        QStringList all = read(RowSet::all);
        all.sort();
        QCOMPARE(both, all);

        // Checks: a day before the cutoff or none is history, any other value recent.
        const auto keys = [&](RowSet set) {
            std::vector<qint64> found;
            EntityRows::Cursor row = EntityRows(db, DailyCheck::entity()).scan(set, cutoff);
            while (row.next())
                found.push_back(row.pk());
            return found;
        };
        const std::vector<qint64> recentChecks = keys(RowSet::recent);
        const std::vector<qint64> historyChecks = keys(RowSet::history);
        QCOMPARE(recentChecks.size(), size_t(2)); // the text and the far day
        QCOMPARE(historyChecks.size(), size_t(2));
        std::vector<qint64> allChecks = recentChecks;
        allChecks.insert(allChecks.end(), historyChecks.begin(), historyChecks.end());
        // The sorted union is compared with the all scan as it comes, so that scan must return the
        // checks in key order.
        std::sort(allChecks.begin(), allChecks.end());
        QCOMPARE(allChecks, keys(RowSet::all));
    }

    void anotherConnectionsCommitArrivesWithinASecond() {
        // Watching stays on here. The other container's commit has to reach the window by itself
        // within 1000 ms.
        ModelContainer window(path());
        ModelContext& ctx = window.mainContext();
        ctx.insert(std::make_shared<TodoTask>(QStringLiteral("mine")));
        ctx.save();
        {
            ModelContainer other(path());
            // The file holds only "mine" at this point, so front() in the other container is that
            // same row.
            other.mainContext().tasks().front()->setTitle(QStringLiteral("theirs"));
            other.mainContext().save();
        }
        QVERIFY(test::waitUntil([&] { return ctx.tasks().front()->title() == "theirs"; }, 1000));
    }
};

QUILLET_TEST_MAIN(StoreLoadingTest)
#include "test_store_loading.moc"
