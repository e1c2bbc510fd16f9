/*
 * Checks the streak rules. taskStreak walks the planned tasks day by day up to today and returns
 * the current and the best run of days on which every task was done. dailyStreak and
 * allDailiesStreak count back from today over the days a habit is due. Small builders make done or
 * open tasks on a given day and habits with a weekday mask, and mark() records done days in a
 * DailyKeySet. Most cases sit on a daylight-saving change or on dates far apart, so the counts
 * must stay one per calendar day where days are 23 or 25 hours long.
 */
#include "model/streaks.h"
#include "rules_fixture.h"
#include "test_support.h"

using namespace quillet;
using test::at;
using test::day;
using test::task;

namespace QTest {
// Lets QCOMPARE print a failing TaskStreak as "(current, best)". QTest deletes the returned
// buffer, so it must be a qstrdup copy and not a pointer into the temporary QByteArray.
template <> inline char* toString(const quillet::TaskStreak& s) {
    return qstrdup(
        QByteArray("(" + QByteArray::number(s.current) + ", " + QByteArray::number(s.best) + ")"));
}
} // namespace QTest

class StreaksTest : public QObject {
    Q_OBJECT

    static TaskPtr doneTask(const QString& title, const QDateTime& on) {
        // Priority 5 and a fixed listing moment keep the tasks alike apart from their day and
        // state. The completion lands twelve hours after the day's start, which is still on that
        // date even on a 23- or 25-hour day.
        auto t = task(title, 5, on, at(2024, 1, 1, 9));
        t->setCompletedAt(on.addSecs(3600 * 12));
        return t;
    }
    static TaskPtr openTask(const QString& title, const QDateTime& on) {
        return task(title, 5, on, at(2024, 1, 1, 9));
    }
    // The default mask 127 makes a habit due on every day, as the rows that count ten days in a
    // row expect.
    static DailyPtr daily(const QDateTime& created, qint64 weekdays = 127) {
        auto d = std::make_shared<DailyTask>(QStringLiteral("habit"), 0, created);
        d->setWeekdays(weekdays);
        return d;
    }
    // Each key pairs the habit's id with the day, so one set can hold the done days of several
    // habits.
    static void mark(DailyKeySet& done, const DailyPtr& d, std::initializer_list<QDateTime> days) {
        for (const QDateTime& on : days)
            done.insert({d->id(), on});
    }

private slots:
    // Both lists give the default streak: a completed task with no day plans no day, so it counts
    // for nothing.
    void noPlannedTasksNoStreak() {
        QCOMPARE(taskStreak({}, day(2024, 10, 28)), TaskStreak{});
        auto unplanned = task("u", 5, std::nullopt, at(2024, 10, 1, 9));
        unplanned->setCompletedAt(at(2024, 10, 28, 9));
        QCOMPARE(taskStreak({unplanned}, day(2024, 10, 28)), TaskStreak{});
    }

    // One character per day, the last being today (Monday 28 October 2024, the day after the
    // clocks went back): T a done task, F an open one, . no task.
    void taskStreakOverDays_data() {
        QTest::addColumn<QString>("days");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("best");
        QTest::newRow("three done") << "TTT" << qint64(3) << qint64(3);
        QTest::newRow("gap does not break") << "T.T" << qint64(2) << qint64(2);
        // An open task today does not break the run, since today can still be done; the run counts
        // from yesterday.
        QTest::newRow("today open passed over") << "TTF" << qint64(2) << qint64(2);
        QTest::newRow("no task today") << "TT." << qint64(2) << qint64(2);
        // Sunday's open task ends the earlier run of two, so only today is current.
        QTest::newRow("miss yesterday") << "TTFT" << qint64(1) << qint64(2);
        QTest::newRow("best earlier") << "TTTTFTT" << qint64(2) << qint64(4);
        QTest::newRow("best later") << "TFTTTF" << qint64(3) << qint64(3);
        QTest::newRow("only today open") << "F" << qint64(0) << qint64(0);
        QTest::newRow("only today done") << "T" << qint64(1) << qint64(1);
        QTest::newRow("miss two days ago") << "F.T." << qint64(1) << qint64(1);
    }
    void taskStreakOverDays() {
        QFETCH(QString, days);
        QFETCH(qint64, current);
        QFETCH(qint64, best);
        const QDate today(2024, 10, 28);
        TaskList tasks;
        for (int i = 0; i < days.size(); ++i) {
            // Index i lands size-1-i days before today. For "TTFT", index 0 is Friday 25 October
            // and index 3 is today.
            const QDateTime on = today.addDays(i - days.size() + 1).startOfDay();
            if (days[i] == 'T') tasks.push_back(doneTask("t", on));
            // An F day also gets a done task, so these rows show that one open task breaks a day
            // even when another task on it was done.
            if (days[i] == 'F') {
                tasks.push_back(doneTask("done beside", on));
                tasks.push_back(openTask("f", on));
            }
        }
        QCOMPARE(taskStreak(tasks, today.startOfDay()), (TaskStreak{current, best}));
    }

    void carriedTaskMarksTheDaysSinceItFirstFellDue() {
        // Today Thursday 31 October; a task first due Tuesday carried over to today.
        const QDateTime today = day(2024, 10, 31);
        auto monday = doneTask("monday", day(2024, 10, 28));
        auto carried = openTask("carried", day(2024, 10, 29));
        carried->setDay(today);
        // While the carried task is open it marks Tuesday and Wednesday missed and today is passed
        // over, so the current run is 0 and Monday alone gives best 1.
        QCOMPARE(taskStreak({monday, carried}, today), (TaskStreak{0, 1}));
        carried->setCompletedAt(at(2024, 10, 31, 17));
        // Done today gives a current run of 1, but the run cannot reach Monday across the two
        // missed days.
        QCOMPARE(taskStreak({monday, carried}, today), (TaskStreak{1, 1}));
        // Its earlier days stay missed even when other tasks on them were done.
        auto tuesday = doneTask("tuesday", day(2024, 10, 29));
        auto wednesday = doneTask("wednesday", day(2024, 10, 30));
        // Adding done tasks on Tuesday and Wednesday changes nothing.
        QCOMPARE(taskStreak({tuesday, monday, wednesday, carried}, today), (TaskStreak{1, 1}));
    }

    void firstDayAcrossTheClockChangeMarksEachDayOnce() {
        // First due Saturday 26 October, now on Tuesday 29; today is Wednesday 30.
        auto moved = openTask("moved", day(2024, 10, 26));
        // setDay moves the task while its first due day stays Saturday. Saturday to Monday, the
        // 25-hour Sunday included, each count once as missed. The run of two is Tuesday and
        // Wednesday, and Friday stands alone.
        moved->setDay(day(2024, 10, 29));
        moved->setCompletedAt(at(2024, 10, 29, 10));
        auto friday = doneTask("friday", day(2024, 10, 25));
        auto wednesday = doneTask("wednesday", day(2024, 10, 30));
        // Fri T, Sat F, Sun F, Mon F, Tue T, Wed T.
        QCOMPARE(taskStreak({friday, moved, wednesday}, day(2024, 10, 30)), (TaskStreak{2, 2}));
    }

    void futureTasksOnlyMarkDaysUpToToday() {
        const QDateTime today = day(2024, 10, 30);
        auto sunday = doneTask("sunday", day(2024, 10, 27));
        auto future = openTask("future", day(2024, 10, 28));
        future->setDay(day(2024, 11, 4)); // first due Monday, now next Monday
        // The future task marks Monday and Tuesday missed and today is passed over. Thursday's
        // done task lies after today and adds nothing, which leaves current 0 and best 1 from
        // Sunday.
        auto tomorrowDone = doneTask("tomorrow", day(2024, 10, 31));
        // Sun T, Mon F, Tue F, Wed F (today, passed over); later days ignored.
        QCOMPARE(taskStreak({sunday, future, tomorrowDone}, today), (TaskStreak{0, 1}));
    }

    void followUpsCountOnlyOnceDoneAndOnlyOnTheirDay() {
        const QDateTime today = day(2024, 10, 30);
        auto tuesday = doneTask("tuesday", day(2024, 10, 29));
        auto wednesday = doneTask("wednesday", today);
        auto openFollowUp = openTask("Follow up: later", today);
        // An open task with the "Follow up: " prefix does not break today, so Tuesday and
        // Wednesday still run to 2.
        QCOMPARE(taskStreak({tuesday, wednesday, openFollowUp}, today), (TaskStreak{2, 2}));
        // Alone it plans no day either, so the streak stays empty.
        QCOMPARE(taskStreak({openFollowUp}, today), TaskStreak{});
        auto doneFollowUp = doneTask("Follow up: call", day(2024, 10, 28));
        doneFollowUp->setFirstDay(day(2024, 10, 20)); // a follow-up's firstDay is not read
        // From 20 October the firstDay would mark eight missed days; instead the done follow-up
        // counts only for Monday 28, and Monday to Wednesday make 3.
        QCOMPARE(taskStreak({doneFollowUp, tuesday, wednesday}, today), (TaskStreak{3, 3}));
        auto lowerCase = openTask("follow up: counts", day(2024, 10, 29));
        // The lower-case prefix is taken as an ordinary task. Its open state breaks Tuesday and
        // leaves only Wednesday, so the prefix test is case-sensitive.
        QCOMPARE(taskStreak({tuesday, lowerCase, wednesday}, today), (TaskStreak{1, 1}));
    }

    void droppedTasksBreakTheirDay() {
        const QDateTime today = day(2024, 10, 30);
        auto tuesday = doneTask("tuesday", day(2024, 10, 29));
        auto dropped = openTask("dropped", day(2024, 10, 29));
        dropped->setDroppedAt(at(2024, 10, 30, 8));
        auto wednesday = doneTask("wednesday", today);
        // A dropped task is not open, yet it still marks Tuesday missed beside the done one, so
        // only Wednesday counts.
        QCOMPARE(taskStreak({tuesday, dropped, wednesday}, today), (TaskStreak{1, 1}));
    }

    void allDailiesStreakSkipsDaysWithNothingDue() {
        QCOMPARE(allDailiesStreak({}, {}, day(2024, 10, 28)), 0);
        // Weekday habit; today Monday 28 October, the weekend before it crossed the clock change.
        auto work = daily(at(2024, 10, 1, 9), 62);
        DailyKeySet done;
        mark(done, work, {day(2024, 10, 24), day(2024, 10, 25), day(2024, 10, 28)});
        // For this habit Friday 25 and Monday 28 are neighbouring due days. The unmarked weekend
        // between them, the 25-hour Sunday included, neither breaks nor lengthens the run of 24,
        // 25 and 28.
        QCOMPARE(allDailiesStreak({work}, done, day(2024, 10, 28)), 3);
        QCOMPARE(dailyStreak(*work, done, day(2024, 10, 28)), 3);
    }

    void allDailiesStreakFromCreation_data() {
        QTest::addColumn<bool>("yesterday");
        QTest::addColumn<bool>("today");
        QTest::addColumn<qint64>("streak");
        QTest::newRow("both") << true << true << qint64(2);
        QTest::newRow("yesterday only") << true << false << qint64(1);
        QTest::newRow("neither") << false << false << qint64(0);
        // Today left undone is passed over, so "yesterday only" and "today only" both give 1.
        QTest::newRow("today only") << false << true << qint64(1);
    }
    void allDailiesStreakFromCreation() {
        QFETCH(bool, yesterday);
        QFETCH(bool, today);
        QFETCH(qint64, streak);
        // Created on Sunday 27 October (25 hours long) late in the evening.
        auto habit = daily(at(2024, 10, 27, 22));
        DailyKeySet done;
        if (yesterday) mark(done, habit, {day(2024, 10, 27)});
        if (today) mark(done, habit, {day(2024, 10, 28)});
        mark(done, habit, {day(2024, 10, 26)}); // before it existed: never reached
        // The walk stops at the creation day, 27 October, even though the habit was created at
        // 22:00. With both days done the result is 2, not 3.
        QCOMPARE(allDailiesStreak({habit}, done, day(2024, 10, 28)), streak);
        QCOMPARE(dailyStreak(*habit, done, day(2024, 10, 28)), streak);
    }

    void allDailiesStreakNeedsEveryDueDaily() {
        // Spring: clocks go forward on Sunday 31 March 2024; today Tuesday 2 April.
        auto older = daily(at(2024, 3, 28, 9));
        auto newer = daily(at(2024, 3, 31, 12));
        DailyKeySet done;
        for (int d : {28, 29, 30, 31})
            mark(done, older, {day(2024, 3, d)});
        mark(done, older, {day(2024, 4, 1), day(2024, 4, 2)});
        mark(done, newer, {day(2024, 3, 31), day(2024, 4, 2)});
        // 1 April: the newer one was not done.
        QCOMPARE(allDailiesStreak({older, newer}, done, day(2024, 4, 2)), 1);
        // Before this mark the newer habit is due and undone on 1 April, so the joint streak holds
        // 2 April alone.
        mark(done, newer, {day(2024, 4, 1)});
        // Before 31 March only the older habit existed and was due, so the run reaches back to 28
        // March: six days up to 2 April.
        QCOMPARE(allDailiesStreak({older, newer}, done, day(2024, 4, 2)), 6);
        QCOMPARE(dailyStreak(*older, done, day(2024, 4, 2)), 6);
        // The newer habit alone starts at its creation day, 31 March, hence 3.
        QCOMPARE(dailyStreak(*newer, done, day(2024, 4, 2)), 3);
    }

    void dailyStreakCountsDueDaysOnly() {
        // Monday, Wednesday and Friday; done on the last three of them; today Saturday 2 Nov.
        auto habit = daily(at(2024, 10, 1, 9), weekdayBit(2) | weekdayBit(4) | weekdayBit(6));
        DailyKeySet done;
        mark(done, habit, {day(2024, 10, 28), day(2024, 10, 30), day(2024, 11, 1)});
        // Done on Monday 28, Wednesday 30 and Friday 1. Tuesday, Thursday and Saturday (today) are
        // not due, so the count is 3.
        QCOMPARE(dailyStreak(*habit, done, day(2024, 11, 2)), 3);
        // A missed due day before today ends the count; one due today does not.
        mark(done, habit, {day(2024, 10, 23), day(2024, 10, 21)});
        // Friday 25 is due and unmarked, so the marks on the 21st and 23rd stay cut off.
        QCOMPARE(dailyStreak(*habit, done, day(2024, 11, 2)), 3);
        // Monday 4 November is due and not done; as today it is passed over, and the count still
        // reaches 3.
        QCOMPARE(dailyStreak(*habit, done, day(2024, 11, 4)), 3);
        // On Tuesday 5 the missed Monday lies behind today and ends the count at 0.
        QCOMPARE(dailyStreak(*habit, done, day(2024, 11, 5)), 0);
    }

    void dailyCreatedTodayCountsOnceDone() {
        auto habit = daily(at(2024, 10, 28, 18));
        DailyKeySet done;
        // A habit created today at 18:00 counts nothing until today is marked. After that its own
        // day counts, giving 1.
        QCOMPARE(dailyStreak(*habit, done, day(2024, 10, 28)), 0);
        QCOMPARE(allDailiesStreak({habit}, done, day(2024, 10, 28)), 0);
        mark(done, habit, {day(2024, 10, 28)});
        QCOMPARE(dailyStreak(*habit, done, day(2024, 10, 28)), 1);
        QCOMPARE(allDailiesStreak({habit}, done, day(2024, 10, 28)), 1);
    }

    // Dates a file may bring, from the year 1 to the year 9999, beside a history of done days
    // (four in March 2023, an open task in January 2024, the last three days up to today):
    // the streaks count as for any dates, whatever the span between them.
    void taskStreakWithDatesFarApart_data() {
        QTest::addColumn<QDateTime>("firstDay");
        QTest::addColumn<QDateTime>("on");
        QTest::addColumn<bool>("done");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("best");
        const QDateTime yearOne = QDate(1, 1, 1).startOfDay();
        const QDateTime lastDay = QDate(9999, 12, 31).startOfDay();
        // Baseline: current 3 from 26 to 28 October, best 4 from 1 to 4 March 2023, with the open
        // January task splitting them.
        QTest::newRow("no such task")
            << QDateTime() << QDateTime() << false << qint64(3) << qint64(4);
        // Due since the year 1 and done only today, the task marks every earlier day missed, March
        // included, so both counts are 1.
        QTest::newRow("first due in the year 1, done today")
            << yearOne << day(2024, 10, 28) << true << qint64(1) << qint64(1);
        // Days without tasks never break a run: the day done in the year 1 joins March's.
        QTest::newRow("first due and done in the year 1")
            << yearOne << QDate(1, 1, 5).startOfDay() << true << qint64(3) << qint64(5);
        // The task marks missed only from today on. Today is passed over and later days are
        // ignored, leaving 26 and 27 October: 2.
        QTest::newRow("first due today, now in the year 9999")
            << day(2024, 10, 28) << lastDay << false << qint64(2) << qint64(4);
        // A task lying wholly after today leaves the baseline.
        QTest::newRow("done in the year 9999")
            << lastDay << lastDay << true << qint64(3) << qint64(4);
        // Every day from 1960 to 1 March 2023 is missed. March's run shrinks to 2 to 4 March,
        // three days, the same as October's.
        QTest::newRow("first due before 1970")
            << day(1960, 5, 1) << day(2023, 3, 2) << true << qint64(3) << qint64(3);
        // Every day up to yesterday is missed and today is passed over: 0 and 0.
        QTest::newRow("from the year 1 to the year 9999")
            << yearOne << lastDay << false << qint64(0) << qint64(0);
        // An invalid firstDay marks nothing before 20 October. That done day joins 26 to 28
        // October across the empty days between, giving 4.
        QTest::newRow("first day no date")
            << QDateTime() << day(2024, 10, 20) << true << qint64(4) << qint64(4);
        // A firstDay later than the task's day marks nothing either, with the same result.
        QTest::newRow("first day after its day")
            << lastDay << day(2024, 10, 20) << true << qint64(4) << qint64(4);
    }
    void taskStreakWithDatesFarApart() {
        QFETCH(QDateTime, firstDay);
        QFETCH(QDateTime, on);
        QFETCH(bool, done);
        QFETCH(qint64, current);
        QFETCH(qint64, best);
        TaskList tasks;
        for (int d = 1; d <= 4; ++d)
            tasks.push_back(doneTask("march", day(2023, 3, d)));
        tasks.push_back(openTask("january", day(2024, 1, 10)));
        for (int d = 26; d <= 28; ++d)
            tasks.push_back(doneTask("october", day(2024, 10, d)));
        // The "no such task" row passes an invalid date so the history is measured alone.
        if (on.isValid()) {
            auto far = done ? doneTask("far", on) : openTask("far", on);
            // Set after the builder, so the row's first day is the one the streak reads.
            far->setFirstDay(firstDay);
            tasks.push_back(far);
        }
        QCOMPARE(taskStreak(tasks, day(2024, 10, 28)), (TaskStreak{current, best}));
    }

    // The same for a daily (today Monday 28 October 2024, done today and on the days before
    // as given), alone and beside a daily of the year 1 that is never due.
    void dailyStreaksWithDatesFarApart_data() {
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<qint64>("weekdays");
        QTest::addColumn<QList<int>>("doneDaysAgo");
        QTest::addColumn<qint64>("streak");
        const QDateTime yearOne = QDate(1, 1, 1).startOfDay();
        QTest::newRow("created in the year 1")
            << yearOne << qint64(127) << QList<int>{0, 1, 2} << qint64(3);
        QTest::newRow("created in the year 1, done every day since")
            << yearOne << qint64(127) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << qint64(10);
        // Only Mondays are due. 28 and 21 October are done and 14 October is not, so 2.
        QTest::newRow("created in the year 1, Mondays")
            << yearOne << weekdayBit(2) << QList<int>{0, 7, 21} << qint64(2);
        // A mask of 0 is never due, so the done marks count for nothing.
        QTest::newRow("created in the year 1, never due")
            << yearOne << qint64(0) << QList<int>{0, 1} << qint64(0);
        // The unmarked day three days back ends the run at 3.
        QTest::newRow("created before 1970")
            << day(1960, 5, 1) << qint64(127) << QList<int>{0, 1, 2, 4} << qint64(3);
        // A habit created after today has no due day up to today, so 0.
        QTest::newRow("created in the year 9999")
            << QDate(9999, 12, 31).startOfDay() << qint64(127) << QList<int>{0, 1} << qint64(0);
    }
    void dailyStreaksWithDatesFarApart() {
        QFETCH(QDateTime, created);
        QFETCH(qint64, weekdays);
        QFETCH(QList<int>, doneDaysAgo);
        QFETCH(qint64, streak);
        const QDateTime today = day(2024, 10, 28);
        auto habit = daily(created, weekdays);
        DailyKeySet done;
        for (int ago : doneDaysAgo)
            mark(done, habit, {addDays(today, -ago)});
        QCOMPARE(dailyStreak(*habit, done, today), streak);
        QCOMPARE(allDailiesStreak({habit}, done, today), streak);
        // A never-due habit from the year 1 must leave the joint streak equal to the single
        // habit's in every row.
        auto neverDue = daily(QDate(1, 1, 1).startOfDay(), 0);
        QCOMPARE(allDailiesStreak({neverDue, habit}, done, today), streak);
    }

    void neverDueDailyWithoutCreationDateEndsTheWalk() {
        // With no creation date and no due day, the walk has no stop in sight; both calls must
        // still return, with 0.
        auto stored = std::make_shared<DailyTask>(DailyTask::FromStore{}); // no creation date
        stored->setWeekdays(0);
        QCOMPARE(dailyStreak(*stored, {}, day(2024, 10, 28)), 0);
        QCOMPARE(allDailiesStreak({stored}, {}, day(2024, 10, 28)), 0);
    }
};

QUILLET_TEST_MAIN(StreaksTest)
#include "test_streaks.moc"
