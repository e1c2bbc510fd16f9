/*
 * Exercises the week-planning functions on fixed dates around the spring and autumn clock changes.
 * Tasks are built with the fixture's task helper from a title, priority, day and listing time.
 * They are then passed to a free function together with a current time or today and a week-start
 * setting. Afterwards each task's day, first day, completion, priority or id is read back.
 * Data-driven slots pair a _data method that fills rows with a body that fetches them. The
 * duplicate tests also pin down which record of a shared id every device keeps.
 */
#include "model/planning.h"
#include "rules_fixture.h"
#include "test_support.h"

using namespace quillet;
using test::at;
using test::day;
using test::task;
using test::titles;

class PlanningTest : public QObject {
    Q_OBJECT

    // Monday week holding the spring clock change: work days Tue 26 … Sun 31 March 2024.
    static DayList springDays() { return workDays(weekInterval(day(2024, 3, 25), 2)); }

    // Where each task landed, as the index of its day in `days` (-1: unplanned or elsewhere).
    static QList<int> placement(const TaskList& tasks, const DayList& days) {
        QList<int> result;
        for (const TaskPtr& t : tasks) {
            int index = -1;
            for (size_t i = 0; i < days.size(); ++i)
                if (t->day() && *t->day() == days[i]) index = int(i);
            result << index;
        }
        return result;
    }

private slots:
    // Each row gives how many days of the spring week to keep, the open tasks already on each day,
    // and the new tasks' priorities. The expected rows agree with a per-day share of (existing +
    // new) / days rounded up: in "loaded first day" (2 + 7) / 6 rounds up to 2, so day 0 is
    // already full and the seven go two by two from day 1. Higher priorities are placed first and
    // equal ones keep input order, as "shuffled priorities" shows.
    void spreadFillsDaysUpToTheEvenShare_data() {
        QTest::addColumn<int>("dayCount");
        QTest::addColumn<QList<int>>("loads");
        QTest::addColumn<QList<int>>("priorities");
        QTest::addColumn<QList<int>>("expected"); // day index per task, in input order
        QTest::newRow("loaded first day")
            << 6 << QList<int>{2, 0, 0, 0, 0, 0} << QList<int>{10, 9, 9, 5, 5, 5, 1}
            << QList<int>{1, 1, 2, 2, 3, 3, 4};
        QTest::newRow("empty week")
            << 6 << QList<int>{0, 0, 0, 0, 0, 0} << QList<int>{10, 9, 9, 5, 5, 5, 1}
            << QList<int>{0, 0, 1, 1, 2, 2, 3};
        QTest::newRow("shuffled priorities")
            << 6 << QList<int>{0, 0, 0, 0, 0, 0} << QList<int>{5, 1, 9, 10, 5, 9, 5}
            << QList<int>{1, 3, 0, 0, 2, 1, 2};
        QTest::newRow("two days, three tasks")
            << 2 << QList<int>{0, 0} << QList<int>{5, 5, 5} << QList<int>{0, 0, 1};
        QTest::newRow("one day takes all")
            << 1 << QList<int>{4} << QList<int>{1, 9, 5} << QList<int>{0, 0, 0};
        // A share of (10 + 2) / 3 = 4 is already reached on days 0 and 1, so both tasks land on
        // day 2.
        QTest::newRow("last day takes the rest")
            << 3 << QList<int>{5, 5, 0} << QList<int>{7, 3} << QList<int>{2, 2};
        // The share is 7 / 3 rounded up, 3: priorities 7, 6 and 5 fill day 0, then 4, 3 and 2 fill
        // day 1, leaving 1 alone on day 2.
        QTest::newRow("last day only up to the share")
            << 3 << QList<int>{0, 0, 0} << QList<int>{1, 2, 3, 4, 5, 6, 7}
            << QList<int>{2, 1, 1, 1, 0, 0, 0};
        // The share is (3 + 4) / 3 rounded up, 3: day 0 takes 8, 6 and 4, day 1 already holds its
        // 3, so 2 goes on day 2.
        QTest::newRow("over-full middle day skipped")
            << 3 << QList<int>{0, 3, 0} << QList<int>{8, 6, 4, 2} << QList<int>{0, 0, 0, 2};
        QTest::newRow("no tasks") << 6 << QList<int>{1, 0, 0, 0, 0, 0} << QList<int>{}
                                  << QList<int>{};
    }
    void spreadFillsDaysUpToTheEvenShare() {
        QFETCH(int, dayCount);
        QFETCH(QList<int>, loads);
        QFETCH(QList<int>, priorities);
        QFETCH(QList<int>, expected);
        DayList days = springDays();
        // Keeps only the first dayCount work days, so the share is worked out over that many.
        days.resize(size_t(dayCount));
        const QDateTime listed = at(2024, 3, 20, 9);
        TaskList existing;
        // Existing load, as priority-5 tasks already placed on each day.
        for (int i = 0; i < dayCount; ++i)
            for (int n = 0; n < loads[i]; ++n)
                existing.push_back(task("e", 5, days[i], listed));
        TaskList placed;
        for (int p : priorities)
            placed.push_back(task("t", p, std::nullopt, listed));
        TaskList all = existing;
        all.insert(all.end(), placed.begin(), placed.end()); // the placed ones are not load
        // Planned from Monday 25 March at 08:00, before every day in the list.
        spread(placed, days, all, at(2024, 3, 25, 8));
        QCOMPARE(placement(placed, days), expected);
    }

    void spreadCountsOnlyOpenTasksOnTheGivenDays() {
        const DayList days = springDays();
        const QDateTime listed = at(2024, 3, 20, 9);
        auto done = task("done", 5, days[0], listed);
        done->setCompletedAt(listed);
        auto dropped = task("dropped", 5, days[0], listed);
        dropped->setDroppedAt(listed);
        auto elsewhere = task("elsewhere", 5, day(2024, 3, 25), listed); // the planning day
        // Dated 26 March but at 09:00, so it is not equal to that day's value and is not counted.
        auto sameDateLater = task("later that day", 5, at(2024, 3, 26, 9), listed);
        TaskList placed{task("a", 5, std::nullopt, listed), task("b", 5, std::nullopt, listed)};
        // Nothing counts: cap 1, so the two tasks take the first two days.
        spread(placed, days, {done, dropped, elsewhere, sameDateLater}, at(2024, 3, 25, 8));
        QCOMPARE(placement(placed, days), (QList<int>{0, 1}));
    }

    void spreadWithNoDaysMovesNothing() {
        auto t = task("t", 5, std::nullopt, at(2024, 3, 20, 9));
        // An empty day list leaves the task unplanned.
        spread({t}, {}, {}, at(2024, 3, 25, 8));
        QVERIFY(!t->day());
    }

    void spreadSetsFirstDayOnlyWhileUnsetOrNotPast() {
        const DayList days = springDays();
        // Tuesday 26 March 08:00: days[0], 26 March, is not past, so fresh gets it as first day,
        // while returned keeps the 19 March it already fell due on.
        const QDateTime now = at(2024, 3, 26, 8);
        const QDateTime listed = at(2024, 3, 20, 9);
        auto fresh = task("fresh", 9, std::nullopt, listed);
        auto returned = task("returned", 5, std::nullopt, listed);
        returned->setFirstDay(day(2024, 3, 19)); // fell due last week
        spread({fresh, returned}, days, {}, now);
        QCOMPARE(fresh->firstDay(), std::optional<QDateTime>(days[0]));
        QCOMPARE(returned->firstDay(), std::optional<QDateTime>(day(2024, 3, 19)));
        // Two tasks over six days give a share of 1, so the priority-5 task goes to the second
        // day, after the priority-9 one.
        QCOMPARE(returned->day(), std::optional<QDateTime>(days[1]));
        QCOMPARE(fresh->listedAt(), listed);
    }

    // From the planning day the rows show priority bands over the first four work days: 10 and 9
    // on Monday, 8 and 7 on Tuesday, 6 to 4 on Wednesday, and 3 to 1 on Thursday.
    void defaultDayByPriority_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("priority");
        QTest::addColumn<QDate>("expected");
        // Sunday week of 27 October 2024: work days Mon 28 … Sat 2 November.
        const QDateTime planningDay = at(2024, 10, 27, 9);
        QTest::newRow("10 on planning day") << planningDay << 10 << QDate(2024, 10, 28);
        QTest::newRow("9") << planningDay << 9 << QDate(2024, 10, 28);
        QTest::newRow("8") << planningDay << 8 << QDate(2024, 10, 29);
        QTest::newRow("7") << planningDay << 7 << QDate(2024, 10, 29);
        QTest::newRow("6") << planningDay << 6 << QDate(2024, 10, 30);
        QTest::newRow("5") << planningDay << 5 << QDate(2024, 10, 30);
        QTest::newRow("4") << planningDay << 4 << QDate(2024, 10, 30);
        QTest::newRow("3") << planningDay << 3 << QDate(2024, 10, 31);
        QTest::newRow("2") << planningDay << 2 << QDate(2024, 10, 31);
        QTest::newRow("1") << planningDay << 1 << QDate(2024, 10, 31);
        // Callers pass today as its start of day.
        QTest::newRow("5 with two days left") << day(2024, 11, 1) << 5 << QDate(2024, 11, 2);
        QTest::newRow("2 with two days left") << day(2024, 11, 1) << 2 << QDate(2024, 11, 2);
        QTest::newRow("10 with two days left") << day(2024, 11, 1) << 10 << QDate(2024, 11, 1);
        // From Saturday, the last work day, priority 10 gets that Saturday itself.
        QTest::newRow("10 on last day") << day(2024, 11, 2) << 10 << QDate(2024, 11, 2);
    }
    void defaultDayByPriority() {
        QFETCH(QDateTime, from);
        QFETCH(int, priority);
        QFETCH(QDate, expected);
        // The result is compared as a start of day, with week-start setting 1.
        QCOMPARE(defaultDay(priority, from, 1), expected.startOfDay());
    }

    void carryOverMovesOpenTasksOfEarlierDaysThisWeek() {
        // Sunday week of 27 October 2024 (clocks go back on the Sunday); today Wednesday.
        const QDateTime today = day(2024, 10, 30);
        const QDateTime listed = at(2024, 10, 20, 9);
        auto sunday = task("sunday", 5, day(2024, 10, 27), listed);
        auto monday = task("monday", 5, day(2024, 10, 28), listed);
        auto tuesday = task("tuesday", 5, day(2024, 10, 29), listed);
        auto lastSaturday = task("last saturday", 5, day(2024, 10, 26), listed);
        auto doneMonday = task("done monday", 5, day(2024, 10, 28), listed);
        doneMonday->setCompletedAt(at(2024, 10, 28, 9));
        auto droppedTuesday = task("dropped tuesday", 5, day(2024, 10, 29), listed);
        droppedTuesday->setDroppedAt(at(2024, 10, 29, 9));
        auto unplanned = task("unplanned", 5, std::nullopt, listed);
        auto thursday = task("thursday", 5, day(2024, 10, 31), listed);
        auto todays = task("today", 5, today, listed);
        carryOver({sunday, monday, tuesday, lastSaturday, doneMonday, droppedTuesday, unplanned,
                   thursday, todays},
                  today, 1);
        // Sunday, Monday and Tuesday are open days of this week before Wednesday, so all three now
        // sit on today.
        for (const TaskPtr& moved : {sunday, monday, tuesday})
            QCOMPARE(moved->day(), std::optional<QDateTime>(today));
        // Only the day is written: firstDay still records the day it first fell due.
        QCOMPARE(sunday->firstDay(), std::optional<QDateTime>(day(2024, 10, 27)));
        QCOMPARE(tuesday->listedAt(), listed);
        // Saturday 26 lies before the week, so it is a leftover, not something to carry over.
        QCOMPARE(lastSaturday->day(), std::optional<QDateTime>(day(2024, 10, 26)));
        // Finished or dropped tasks keep their days.
        QCOMPARE(doneMonday->day(), std::optional<QDateTime>(day(2024, 10, 28)));
        QCOMPARE(droppedTuesday->day(), std::optional<QDateTime>(day(2024, 10, 29)));
        QVERIFY(!unplanned->day());
        // Thursday is after today and stays where it is.
        QCOMPARE(thursday->day(), std::optional<QDateTime>(day(2024, 10, 31)));

        // On the planning day nothing is earlier in the week.
        auto saturday = task("saturday", 5, day(2024, 10, 26), listed);
        carryOver({saturday}, day(2024, 10, 27), 1);
        QCOMPARE(saturday->day(), std::optional<QDateTime>(day(2024, 10, 26)));
    }

    void leftoversAreOpenTasksFromBeforeTheWeek() {
        // Week of Sunday 27 October 2024 (starts 00:00 summer time); today Wednesday.
        const QDateTime today = day(2024, 10, 30);
        const QDateTime old = at(2024, 10, 10, 9);
        auto lastSaturday = task("last saturday", 3, day(2024, 10, 26), old);
        auto listedBefore = task("listed before", 8, std::nullopt, at(2024, 10, 26, 23, 59));
        // Listed half an hour into the week, so it is not a leftover.
        auto listedAfter = task("listed after", 9, std::nullopt, at(2024, 10, 27, 0, 30));
        auto planningDay = task("planning day", 9, day(2024, 10, 27), old);
        auto done = task("done", 9, day(2024, 10, 20), old);
        done->setCompletedAt(old);
        auto dropped = task("dropped", 9, day(2024, 10, 20), old);
        dropped->setDroppedAt(old);
        auto returned = task("returned this week", 9, day(2024, 10, 21), old);
        // Moved off its day on Monday 28 October, inside the week, so it is not left over although
        // it was listed on 10 October.
        returned->move(std::nullopt, at(2024, 10, 28, 12));
        auto alsoThree = task("also 3", 3, day(2024, 9, 2), old);
        // Ordered by priority, highest first, with equal priorities in input order: the 8, then
        // the two 3s.
        QCOMPARE(titles(leftovers({lastSaturday, listedBefore, listedAfter, planningDay, done,
                                   dropped, returned, alsoThree},
                                  today, 1)),
                 (QStringList{"listed before", "last saturday", "also 3"}));
        // Every week start: an open task of the day before the planning day is always left over.
        for (int w = 1; w <= 7; ++w) {
            // For each week-start setting from 1 to 7, the week that holds today.
            const QDateTime start = weekInterval(today, w).start;
            // The day before the start is a leftover, and the start itself is not.
            auto before = task("before", 5, addDays(start, -1), old);
            auto onStart = task("on start", 5, start, old);
            QCOMPARE(titles(leftovers({before, onStart}, today, w)), QStringList{"before"});
        }
    }

    // Only the exact, case-sensitive prefix with its trailing blank counts as already present; any
    // other title gets the prefix put in front.
    void followUpTitleAddsThePrefixOnce_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Call Ana"
                               << "Follow up: Call Ana";
        QTest::newRow("prefixed") << "Follow up: Call Ana"
                                  << "Follow up: Call Ana";
        QTest::newRow("lower case") << "follow up: Call Ana"
                                    << "Follow up: follow up: Call Ana";
        QTest::newRow("no blank") << "Follow up:Call Ana"
                                  << "Follow up: Follow up:Call Ana";
        QTest::newRow("prefix without blank") << "Follow up:"
                                              << "Follow up: Follow up:";
        QTest::newRow("empty") << ""
                               << "Follow up: ";
        QTest::newRow("prefix alone") << "Follow up: "
                                      << "Follow up: ";
    }
    void followUpTitleAddsThePrefixOnce() {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(followUpTitle(TodoTask(title)), expected);
        // The prefix is eleven characters, the trailing blank included.
        QCOMPARE(followUpPrefix.size(), 11);
    }

    void makeFollowUpFinishesTheTaskAndReturnsANewOne() {
        const QDateTime now = at(2024, 10, 29, 15, 45);
        auto open = task("Write report", 8, std::nullopt, at(2024, 10, 20, 9));
        // A follow-up of an open task, planned for Thursday 31 October and made at 15:45 on the
        // 29th.
        const TaskPtr follow = makeFollowUp(*open, day(2024, 10, 31), now);
        QCOMPARE(open->completedAt(), std::optional<QDateTime>(now));
        // Finishing the task also puts it on the day it was finished.
        QCOMPARE(open->day(), std::optional<QDateTime>(day(2024, 10, 29)));
        QCOMPARE(follow->title(), QStringLiteral("Follow up: Write report"));
        QCOMPARE(follow->priority(), 8);
        QCOMPARE(follow->day(), std::optional<QDateTime>(day(2024, 10, 31)));
        // The follow-up's first day is the day it was planned for.
        QCOMPARE(follow->firstDay(), std::optional<QDateTime>(day(2024, 10, 31)));
        // The follow-up is open, has no context and gets its own id.
        QVERIFY(follow->isOpen() && !follow->context() && follow->id() != open->id());

        auto done = task("Follow up: Call", 4, day(2024, 10, 28), at(2024, 10, 20, 9));
        const QDateTime finished = at(2024, 10, 28, 11);
        done->setCompletedAt(finished);
        // An already finished task keeps its completion time, and a title that already starts with
        // the prefix is not prefixed again.
        const TaskPtr again = makeFollowUp(*done, day(2024, 11, 1), now);
        QCOMPARE(done->completedAt(), std::optional<QDateTime>(finished));
        QCOMPARE(again->title(), QStringLiteral("Follow up: Call"));
    }

    void keptCopyIdIsSha256OfTheOldIdAndSuffix() {
        // Known answers worked out apart from this program: SHA-256 over the 16 id bytes
        // followed by "KEPT", first 16 digest bytes, no version or variant bits set.
        QCOMPARE(keptCopyId(QUuid(QStringLiteral("12345678-9abc-def0-1122-334455667788"))),
                 QUuid(QStringLiteral("e879ab8c-ac68-fb46-f4b3-7353a987121a")));
        QCOMPARE(keptCopyId(QUuid()),
                 QUuid(QStringLiteral("3d891e2b-862d-e287-54ad-0c5eb7142bcb")));
    }

    void keptCopyIsANewUnplannedTaskWithTheDerivedId() {
        const QDateTime now = at(2024, 10, 28, 9);
        auto leftover = task("Old one", 3, day(2024, 10, 22), at(2024, 10, 15, 9));
        const QUuid oldId = leftover->id();
        // Priority 12 is asked for here.
        const TaskPtr copy = keptCopy(*leftover, 12, now);
        QCOMPARE(copy->title(), QStringLiteral("Old one"));
        QCOMPARE(copy->priority(), 10); // clamped by the initialiser
        // The copy has no day or first day, is open, and is listed at now.
        QVERIFY(!copy->day() && !copy->firstDay() && copy->isOpen());
        QCOMPARE(copy->listedAt(), now);
        QCOMPARE(copy->id(), keptCopyId(oldId));
        QVERIFY(!copy->context());
        // The leftover itself is left as it was: same id and priority, not dropped.
        QCOMPARE(leftover->id(), oldId);
        QCOMPARE(leftover->priority(), 3);
        QVERIFY(!leftover->droppedAt());

        // Keeping it twice gives equal ids; the sweep returns the later-listed copy.
        const TaskPtr second = keptCopy(*leftover, 0, now.addSecs(5));
        // The id depends only on the old id, so keeping the same task twice gives the same id.
        QCOMPARE(second->id(), copy->id());
        // 0 is clamped up to 1.
        QCOMPARE(second->priority(), 1);
        // copy was listed five seconds before second, so copy stays and second is what duplicates
        // returns; leftover has its own id and is untouched.
        const TaskList dup = duplicates({second, leftover, copy});
        QCOMPARE(dup.size(), size_t(1));
        QCOMPARE(dup[0], second);
    }

    void duplicatesAreAllButTheEarliestListedOfEachId() {
        const QDateTime t0 = at(2024, 10, 20, 9);
        auto a = task("a", 5, std::nullopt, t0);
        auto b = task("b", 5, std::nullopt, t0);
        // Distinct ids, or no tasks at all, give nothing.
        QVERIFY(duplicates({a, b}).empty());
        QVERIFY(duplicates({}).empty());

        auto late = task("late", 5, std::nullopt, t0.addSecs(20));
        auto early = task("early", 5, std::nullopt, t0);
        auto middle = task("middle", 5, std::nullopt, t0.addSecs(10));
        late->setId(early->id());
        middle->setId(early->id());
        // Three tasks share early's id; the test checks only that two are returned and that early
        // is not among them.
        TaskList dup = duplicates({late, a, middle, early, b});
        QCOMPARE(dup.size(), size_t(2));
        QVERIFY(std::find(dup.begin(), dup.end(), early) == dup.end());

        // Equal listing times: the first in the input stays.
        auto twin = task("twin", 5, std::nullopt, t0);
        twin->setId(a->id());
        // The listing times tie, so whichever comes first in the input stays.
        QCOMPARE(duplicates({twin, a}), TaskList{a});
        QCOMPARE(duplicates({a, twin}), TaskList{twin});
    }

    // Copies of one store on two devices: every device must keep the same record of each pair,
    // whatever order its store holds them in, so the shared name decides between equal times.
    void equalListingTimesKeepTheSmallestSharedName() {
        const QDateTime t0 = at(2024, 10, 20, 9);
        auto mine = task("copy", 5, std::nullopt, t0);
        auto theirs = task("copy", 5, std::nullopt, t0);
        auto unnamed = task("copy", 5, std::nullopt, t0);
        auto later = task("copy", 5, std::nullopt, t0.addSecs(1));
        for (const TaskPtr& t : {theirs, unnamed, later})
            t->setId(mine->id());
        // later has the smallest name but a later listing time; unnamed is left out of the map and
        // gets the empty string from the lambda.
        std::map<const Record*, QString> names{
            {mine.get(), "b-name"}, {theirs.get(), "a-name"}, {later.get(), "0-first"}};
        const SharedName name = [&](const Record& r) {
            return names.count(&r) ? names.at(&r) : QString();
        };
        // What stays is the input minus what duplicates returns, in input order.
        auto kept = [&](const TaskList& in) {
            const TaskList gone = duplicates(in, name);
            TaskList left;
            for (const TaskPtr& t : in)
                if (std::find(gone.begin(), gone.end(), t) == gone.end()) left.push_back(t);
            return left;
        };
        // Equal times, so the smaller name, a-name, keeps theirs whichever of the two comes first.
        QCOMPARE(kept({mine, theirs}), TaskList{theirs});
        QCOMPARE(kept({theirs, mine}), TaskList{theirs});
        // A record the mirror doesn't know yet goes first; a later listing loses whatever its name.
        QCOMPARE(kept({unnamed, mine, later}), TaskList{mine});
        // unnamed wins here because later is listed a second after it.
        QCOMPARE(kept({later, unnamed}), TaskList{unnamed});
        // All four share an id: theirs has the earliest time among the named ones and the smallest
        // name.
        QCOMPARE(kept({later, unnamed, theirs, mine}), TaskList{theirs});
    }
};

QUILLET_TEST_MAIN(PlanningTest)
#include "test_planning.moc"
