// The planner without a window: the keyed duplicate sweep and carry-over, the derived state and
// the planning commands.
#include "model/calendar.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "presentation/planner.h"
#include "test_support.h"
#include <QSignalSpy>

using namespace quillet;

namespace {

QDateTime day(int month, int d) {
    return QDate(2024, month, d).startOfDay();
}

// Wednesday 3 April 2024; with weeks starting on Sunday (31 March) the remaining work days are
// Wednesday … Saturday.
const QDateTime wednesday = day(4, 3);

TaskPtr task(const QString& title, int priority, const std::optional<QDateTime>& on) {
    return std::make_shared<TodoTask>(title, priority, on, day(3, 30));
}

bool isOn(const TaskPtr& task, const QDateTime& on) {
    return task->day() && sameInstant(*task->day(), on);
}

} // namespace

class PlannerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<ModelContainer> container;
    ModelContext& context() { return container->mainContext(); }

    std::unique_ptr<ModelContainer> openStore() {
        static int n = 0;
        return std::make_unique<ModelContainer>(
            dir.filePath(QStringLiteral("store-%1.sqlite").arg(++n)));
    }

private slots:
    void init() {
        for (QLatin1String key :
             {SettingsKey::resetWeekday, SettingsKey::dailyEnabled, SettingsKey::plannedWeek})
            Settings::shared().remove(key);
        container = openStore();
    }
    void cleanup() { container.reset(); }

    void duplicateSweepRunsWhenTheTaskCountChanges() {
        auto first = task("first", 5, std::nullopt);
        auto copy = task("copy", 5, std::nullopt);
        copy->setId(first->id());
        auto other = task("other", 5, std::nullopt);
        for (const auto& t : {first, other, copy})
            context().insert(t);
        Planner planner(context(), wednesday);
        QCOMPARE(context().tasks(), TaskList({first, other}));
        QCoreApplication::processEvents(); // the sweep's own deletions re-run it once

        // Same count (one removed, one added): no sweep, the copy stays for now.
        auto again = task("again", 5, std::nullopt);
        again->setId(first->id());
        context().remove(other);
        context().insert(again);
        planner.evaluate();
        QCOMPARE(context().tasks(), TaskList({first, again}));
        // One more task changes the count: the sweep removes the copy.
        auto fresh = task("new", 5, std::nullopt);
        context().insert(fresh);
        planner.evaluate();
        QCOMPARE(context().tasks(), TaskList({first, fresh}));
        QCOMPARE(planner.state().tasks, TaskList({first, fresh}));
    }

    // A store copied to another computer and synced by earlier builds held every daily twice
    // under its id and every mark twice. Opening it clears them for good: one daily per id (the
    // earliest created), one mark per daily and day, and the badge counts each habit once.
    void copiesOfDailiesAndMarksLeftByEarlierBuildsAreClearedForGood() {
        Settings::shared().setDailyEnabled(true);
        const QString path = dir.filePath(QStringLiteral("copied.sqlite"));
        QUuid walkId;
        {
            ModelContainer store(path);
            ModelContext& c = store.mainContext();
            auto late =
                std::make_shared<DailyTask>(QStringLiteral("Walk, late copy"), 0, day(3, 2));
            auto walk = std::make_shared<DailyTask>(QStringLiteral("Walk"), 0, day(3, 1));
            auto copy = std::make_shared<DailyTask>(QStringLiteral("Walk, copy"), 0, day(3, 1));
            walkId = walk->id();
            late->setId(walkId);
            copy->setId(walkId);
            auto read = std::make_shared<DailyTask>(QStringLiteral("Read"), 1, day(3, 1));
            for (const auto& d : {late, walk, copy, read})
                c.insert(d);
            for (int i = 0; i < 2; ++i) {
                c.insert(std::make_shared<DailyCheck>(walkId, day(4, 1)));
                c.insert(std::make_shared<DailyCheck>(walkId, day(4, 2)));
            }
            c.insert(std::make_shared<DailyCheck>(read->id(), day(4, 2)));
            c.save();
        }
        auto titles = [](const DailyList& dailies) {
            QStringList list;
            for (const DailyPtr& daily : dailies)
                list << daily->title();
            return list;
        };
        auto marks = [](const CheckList& checks) {
            QStringList list;
            for (const CheckPtr& check : checks)
                list << check->day().date().toString(Qt::ISODate);
            list.sort();
            return list;
        };
        const QStringList oneEach{"2024-04-01", "2024-04-02", "2024-04-02"};

        for (int launch = 0; launch < 2; ++launch) {
            ModelContainer store(path);
            Planner planner(store.mainContext(), wednesday);
            QCOMPARE(titles(planner.state().dailies), QStringList({"Walk", "Read"}));
            QCOMPARE(marks(planner.state().checks), oneEach);
            QVERIFY(planner.state().dailyBadge);
            QCOMPARE(planner.state().dailyBadge->leftCount(), 2);
            QCOMPARE(planner.state().dailies[0]->createdAt(), day(3, 1));
            for (const CheckPtr& check : planner.state().checks)
                QVERIFY(check->dailyID() == walkId || check->day() == day(4, 2));
            store.mainContext().save();
        }
        // In the file itself, whoever reads it next.
        ModelContainer store(path);
        QCOMPARE(titles(store.mainContext().dailies()), QStringList({"Walk", "Read"}));
        QCOMPARE(marks(store.mainContext().checks()), oneEach);
    }

    void carryOverRunsOnceAndWhenItsKeyChanges() {
        auto monday = task("monday", 5, day(4, 1));
        auto tuesday = task("tuesday", 5, day(4, 2));
        auto lastSaturday = task("last saturday", 5, day(3, 30));
        auto doneMonday = task("done monday", 5, day(4, 1));
        doneMonday->setCompletedAt(day(4, 1));
        for (const auto& t : {monday, tuesday, lastSaturday, doneMonday})
            context().insert(t);
        Planner planner(context(), wednesday);
        QVERIFY(isOn(monday, wednesday));
        QVERIFY(isOn(tuesday, wednesday));
        QVERIFY(sameInstant(*monday->firstDay(), day(4, 1))); // a carry, not a move
        QVERIFY(isOn(lastSaturday, day(3, 30)));              // a leftover instead
        QVERIFY(isOn(doneMonday, day(4, 1)));
        QCOMPARE(planner.state().leftovers, TaskList({lastSaturday}));

        // A task arriving on an earlier day stays while today and the week start stay.
        auto arriving = task("arriving", 5, day(4, 2));
        context().insert(arriving);
        planner.evaluate();
        planner.setToday(wednesday);
        QVERIFY(isOn(arriving, day(4, 2)));

        // The key holds the planning day as stored: 0 reads as Sunday, yet it re-runs the job.
        Settings::shared().setResetWeekday(0);
        QCOMPARE(planner.state().weekStart, 1);
        QVERIFY(isOn(arriving, wednesday));
        auto second = task("second", 5, day(4, 2));
        context().insert(second);
        Settings::shared().setResetWeekday(1);
        QVERIFY(isOn(second, wednesday));

        // A new day re-runs it too.
        auto third = task("third", 5, day(4, 2));
        context().insert(third);
        planner.evaluate();
        QVERIFY(isOn(third, day(4, 2)));
        planner.setToday(day(4, 4));
        QVERIFY(isOn(third, day(4, 4)));
        QCOMPARE(planner.state().today, day(4, 4));
    }

    void spreadPlacesUnplannedMarksTheWeekAndAsksForTheBloom() {
        auto onWednesday = task("existing", 5, wednesday);
        auto high = task("high", 9, std::nullopt);
        auto mid = task("mid", 5, std::nullopt);
        auto low = task("low", 1, std::nullopt);
        for (const auto& t : {onWednesday, low, mid, high})
            context().insert(t);
        Planner planner(context(), wednesday);
        QSignalSpy bloom(&planner, &Planner::bloomRequested);
        QVERIFY(!planner.weekIsPlanned());
        planner.spreadWeek();
        // Four days, four open tasks: a share of one; Wednesday is already full.
        QVERIFY(isOn(high, day(4, 4)));
        QVERIFY(isOn(mid, day(4, 5)));
        QVERIFY(isOn(low, day(4, 6)));
        QCOMPARE(Settings::shared().plannedWeek(), double(day(3, 31).toSecsSinceEpoch()));
        QVERIFY(planner.weekIsPlanned());
        QCOMPARE(bloom.count(), 1);

        // Re-planning places the rest of the week afresh, silently.
        planner.evaluate();
        planner.replanWeek();
        QVERIFY(isOn(high, wednesday));
        QCOMPARE(bloom.count(), 1);
    }

    void addedTaskGoesOntoTheWeekOnlyOnceItIsPlanned() {
        Planner planner(context(), wednesday);
        planner.addTask(QStringLiteral("before"), 5, std::nullopt);
        QVERIFY(!context().tasks().back()->day());

        planner.evaluate();
        planner.replanWeek(); // places "before" on Wednesday and marks the week
        QVERIFY(isOn(context().tasks().back(), wednesday));
        planner.evaluate();
        planner.addTask(QStringLiteral("after"), 7, std::nullopt);
        const TaskPtr after = context().tasks().back();
        QCOMPARE(after->title(), QStringLiteral("after"));
        QCOMPARE(after->priority(), 7);
        QVERIFY(isOn(after, day(4, 4))); // the earliest day below the share of one
        planner.addTask(QStringLiteral("fixed"), 5, day(4, 6));
        QVERIFY(isOn(context().tasks().back(), day(4, 6)));

        // Another week start makes the week count as not planned.
        Settings::shared().setResetWeekday(2);
        QVERIFY(!planner.weekIsPlanned());
        planner.addTask(QStringLiteral("stays"), 5, std::nullopt);
        QVERIFY(!context().tasks().back()->day());
    }

    void weekIsPlannedComparesTheStoredStartExactly_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: key absent
        QTest::addColumn<bool>("planned");
        const double start = double(day(3, 31).toSecsSinceEpoch());
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("this week") << QVariant(start) << true;
        QTest::newRow("a second later") << QVariant(start + 1) << false;
        QTest::newRow("last week") << QVariant(start - 7 * 86400) << false;
        QTest::newRow("text") << QVariant(QStringLiteral("soon")) << false;
    }
    void weekIsPlannedComparesTheStoredStartExactly() {
        QFETCH(QVariant, stored);
        QFETCH(bool, planned);
        if (stored.isValid()) Settings::shared().setValue(SettingsKey::plannedWeek, stored);
        Planner planner(context(), wednesday);
        QCOMPARE(planner.weekIsPlanned(), planned);
    }

    void stateFollowsTheStoreAndTheSettings() {
        auto today = task("today", 5, wednesday);
        auto tomorrow = task("tomorrow", 5, day(4, 4));
        context().insert(today);
        context().insert(tomorrow);
        context().insert(std::make_shared<DailyTask>(QStringLiteral("Walk"), 0, day(4, 1)));
        Planner planner(context(), wednesday);
        QSignalSpy states(&planner, &Planner::stateChanged);
        QCOMPARE(planner.state().todaysTasks, TaskList({today}));
        QCOMPARE(planner.state().dailies.size(), size_t(1));
        QVERIFY(!planner.state().dailyOn);
        QVERIFY(!planner.state().dailyBadge);

        Settings::shared().setDailyEnabled(true);
        QCOMPARE(states.count(), 1);
        QVERIFY(planner.state().dailyOn);
        QCOMPARE(planner.state().dailyBadge, std::optional(DailyBadge::left(1)));
        Settings::shared().setDailyEnabled(false);
        QVERIFY(!planner.state().dailyBadge);

        Settings::shared().setResetWeekday(9);
        QCOMPARE(planner.state().weekStart, 1);
        Settings::shared().setResetWeekday(4);
        QCOMPARE(planner.state().weekStart, 4);

        // A store change reaches the state within the event-loop turn.
        const int before = states.count();
        tomorrow->setDay(wednesday);
        QVERIFY(test::waitUntil([&] { return states.count() > before; }));
        QCOMPARE(planner.state().todaysTasks.size(), size_t(2));
    }

    void followsAReplacedContext() {
        Planner planner(context(), wednesday);
        auto other = openStore();
        other->mainContext().insert(task("elsewhere", 5, std::nullopt));
        planner.setContext(other->mainContext());
        QCOMPARE(planner.context(), &other->mainContext());
        QCOMPARE(planner.state().tasks.size(), size_t(1));

        QCoreApplication::processEvents(); // the new context's own pending change
        // The old context no longer drives it.
        QSignalSpy states(&planner, &Planner::stateChanged);
        context().insert(task("old", 5, std::nullopt));
        QCoreApplication::processEvents();
        QCOMPARE(states.count(), 0);
        planner.setContext(context());
        QCOMPARE(planner.state().tasks.size(), size_t(1));
        QCOMPARE(planner.state().tasks[0]->title(), QStringLiteral("old"));
    }
};

QUILLET_CORE_TEST_MAIN(PlannerTest)
#include "test_planner.moc"
