/*
 * Tests the weekly statistics: which tasks fall in a week running from one planning day to the
 * next, how planned, finished and average-priority figures come out, how tasks titled "Follow up:"
 * are counted apart, and where the earliest week start lands. Each slot builds tasks with the
 * shared test helpers and compares whole WeekStats values. cleanup removes the reset-weekday
 * setting so one slot's change does not reach the next.
 */
#include "model/settings.h"
#include "model/week_stats.h"
#include "rules_fixture.h"
#include "test_support.h"

using namespace quillet;
using test::at;
using test::day;
using test::task;

namespace QTest {
// Lets QCOMPARE print all six counts when two WeekStats differ; QTest frees the qstrdup copy.
template <> inline char* toString(const quillet::WeekStats& s) {
    return qstrdup(QStringLiteral("planned %1, finished %2, avg %3, follow-ups %4/%5/%6")
                       .arg(s.planned)
                       .arg(s.finished)
                       .arg(s.avgPriority)
                       .arg(s.followUps)
                       .arg(s.followUpsDone)
                       .arg(s.followUpsWaiting)
                       .toUtf8());
}
} // namespace QTest

class WeekStatsTest : public QObject {
    Q_OBJECT

    // Sunday week of 27 October 2024, which is 169 hours long.
    static DateInterval week() { return weekInterval(day(2024, 10, 30), 1); }
    // One listing time shared by every planned task, so only the planned day and the completion or
    // drop times vary between cases.
    static QDateTime listed() { return at(2024, 10, 1, 9); }
    static WeekStats stats(qint64 planned, qint64 finished, double avg, qint64 followUps,
                           qint64 followUpsDone, qint64 followUpsWaiting) {
        // Arguments follow the order in which toString prints the members.
        return {planned, finished, avg, followUps, followUpsDone, followUpsWaiting};
    }

private slots:
    void cleanup() { Settings::shared().remove(SettingsKey::resetWeekday); }

    void emptyWeekCountsNothing() {
        // With no tasks, and with a task that has no planned day, every count stays at zero, even
        // when that task was completed inside the week.
        QCOMPARE(weekStats({}, week()), WeekStats{});
        auto unplanned = task("unplanned", 9, std::nullopt, at(2024, 10, 28, 9));
        unplanned->setCompletedAt(at(2024, 10, 28, 10));
        QCOMPARE(weekStats({unplanned}, week()), WeekStats{});
    }

    void averagesThePrioritiesOfFinishedTasks() {
        auto ten = task("ten", 10, day(2024, 10, 28), listed());
        auto five = task("five", 5, day(2024, 10, 29), listed());
        auto three = task("three", 3, day(2024, 11, 2), listed());
        ten->setCompletedAt(at(2024, 10, 28, 9));
        three->setCompletedAt(at(2024, 11, 2, 9));
        // Ten and three are finished, so the average is (10 + 3) / 2 = 6.5; five is planned but
        // open, giving planned 3, finished 2.
        QCOMPARE(weekStats({ten, five, three}, week()), stats(3, 2, 6.5, 0, 0, 0));
        // A dropped task that is not a follow-up is planned but not finished.
        five->setDroppedAt(at(2024, 10, 30, 9));
        QCOMPARE(weekStats({ten, five, three}, week()), stats(3, 2, 6.5, 0, 0, 0));
    }

    void followUpsCountOnceCompleted() {
        auto follow = task("Follow up: call", 7, day(2024, 10, 29), listed());
        // An open follow-up counts only as waiting, not as planned.
        QCOMPARE(weekStats({follow}, week()), stats(0, 0, 0, 1, 0, 1));
        follow->setCompletedAt(at(2024, 10, 29, 16));
        // Once completed it counts as planned, finished and done, and its priority 7 becomes the
        // average.
        QCOMPARE(weekStats({follow}, week()), stats(1, 1, 7, 1, 1, 0));
        auto droppedFollow = task("Follow up: gone", 2, day(2024, 10, 30), listed());
        droppedFollow->setDroppedAt(at(2024, 10, 30, 9));
        // A dropped follow-up still counts as a follow-up but is neither done nor waiting.
        QCOMPARE(weekStats({droppedFollow}, week()), stats(0, 0, 0, 1, 0, 0));
        auto lowerCase = task("follow up: not one", 4, day(2024, 10, 30), listed());
        // The prefix match is case-sensitive, so this is an ordinary planned task.
        QCOMPARE(weekStats({lowerCase}, week()), stats(1, 0, 0, 0, 0, 0));
    }

    void weekIsFromPlanningDayToNextPlanningDay() {
        auto first = task("planning day", 5, day(2024, 10, 27), listed());
        auto next = task("next planning day", 5, day(2024, 11, 3), listed());
        auto before = task("day before", 5, day(2024, 10, 26), listed());
        auto lastMoment = task("late", 5, at(2024, 11, 2, 23, 59), listed());
        const TaskList all{first, next, before, lastMoment};
        // The week covers 27 October up to, but not including, 3 November, so 23:59 on 2 November
        // is in and both neighbouring days are out.
        QCOMPARE(tasks(week(), all), (TaskList{first, lastMoment}));
        QCOMPARE(weekStats(all, week()).planned, 2);
    }

    void earliestWeekStartFollowsTheEarliestPlannedDay() {
        const QDateTime today = day(2024, 10, 30);
        auto unplanned = task("unplanned", 5, std::nullopt, at(2023, 1, 1, 9));
        // With nothing planned, the start is the current week's Sunday, 27 October.
        QCOMPARE(earliestWeekStart({unplanned}, today, 1), day(2024, 10, 27));
        // Planned 20 days ago (Thursday 10 October), done and dropped since.
        auto old = task("old", 5, day(2024, 10, 10), listed());
        old->setCompletedAt(at(2024, 10, 10, 9));
        old->setDroppedAt(at(2024, 10, 11, 9));
        auto recent = task("recent", 5, day(2024, 10, 29), listed());
        // The old task's Sunday week starts 6 October; being completed and dropped does not
        // exclude it.
        QCOMPARE(earliestWeekStart({recent, old, unplanned}, today, 1), day(2024, 10, 6));
        // With weekday 2 the week starts Monday, 7 October.
        QCOMPARE(earliestWeekStart({recent, old}, today, 2), day(2024, 10, 7));
        Settings::shared().setResetWeekday(5);
        QCOMPARE(earliestWeekStart({recent, old}, today, Settings::shared().resetWeekday()),
                 day(2024, 10, 10));
        Settings::shared().setResetWeekday(0);
        QCOMPARE(earliestWeekStart({recent, old}, today, Settings::shared().resetWeekday()),
                 day(2024, 10, 6));
    }
};

QUILLET_TEST_MAIN(WeekStatsTest)
#include "test_week_stats.moc"
