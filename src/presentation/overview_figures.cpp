/*
 * Builds the figures and texts of the Overview page for one week. overviewFigures finds the shown
 * week `offset` weeks from today's and the week before it, asks the model for each week's
 * statistics, the streak and the tasks on each work day, and folds those day lists through
 * dayRecord into the chart's records. The text functions then turn the statistics into the page's
 * strings, with the locale helpers writing dates and the average priority, and the en dash
 * standing for any figure that has nothing to show.
 */
#include "presentation/overview_figures.h"
#include "model/planning.h"
#include "model/week_rules.h"
#include "presentation/locale_text.h"
#include <cmath>

namespace quillet {

namespace {
const QString enDash = QStringLiteral("\u2013");
constexpr int daysPerWeek = 7;
} // namespace

DayRecord dayRecord(const QDateTime& day, const TaskList& onDay) {
    DayRecord record{day};
    for (const TaskPtr& task : onDay) {
        const bool done = task->isDone();
        if (!done && isFollowUpTitle(task->title())) continue; // waiting, not work of the day
        ++(done ? record.done : record.open);
    }
    return record;
}

double OverviewFigures::progress(bool shown) const {
    // Both cases give 0 before any division, so nothing is divided by zero; 3 finished of 4
    // planned gives 0.75.
    if (!shown || shownStats.planned == 0) return 0;
    return double(shownStats.finished) / double(shownStats.planned);
}

OverviewFigures overviewFigures(const TaskList& tasks, const QDateTime& today, int offset,
                                int weekStart) {
    OverviewFigures f;
    f.offset = offset;
    // The week count is widened to qint64 before it is multiplied by seven; offset -2 moves today
    // back 14 days, and the interval is that day's planning week.
    f.shownWeek = weekInterval(addDays(today, qint64(daysPerWeek) * offset), weekStart);
    f.shownStats = weekStats(tasks, f.shownWeek);
    // One more week back than the shown one, so at offset 0 this is last week and at -1 the week
    // before last.
    f.previousWeek = weekInterval(addDays(today, qint64(daysPerWeek) * (offset - 1)), weekStart);
    f.previousStats = weekStats(tasks, f.previousWeek);
    f.streak = taskStreak(tasks, today);
    const DayList days = workDays(f.shownWeek);
    const std::vector<TaskList> onDays = tasksOnDays(days, tasks);
    // The loop reads onDays at each index of days, so it relies on one task list per day in the
    // same order.
    for (size_t i = 0; i < days.size(); ++i)
        f.perDay.push_back(dayRecord(days[i], onDays[i]));
    // Going back is allowed only while the earliest planned week starts strictly before the shown
    // week's start.
    f.canGoBack = isBefore(earliestWeekStart(tasks, today, weekStart), f.shownWeek.start);
    // Only a past week can go forward; at offset 0 the current week is the latest.
    f.canGoForward = offset < 0;
    return f;
}

QString deltaText(const WeekStats& shown, const WeekStats& previous) {
    if (previous.planned < 1) return enDash;
    const qint64 d = shown.finished - previous.finished;
    // Shown 5 against previous 3 gives d = 2 and "+2"; 1 against 3 gives "-2", its minus sign
    // coming from QString::number.
    return d > 0 ? QStringLiteral("+") + QString::number(d) : QString::number(d);
}

QString weekTitle(int offset, const DateInterval& week) {
    if (offset == 0) return QStringLiteral("This week");
    if (offset == -1) return QStringLiteral("Last week");
    // Any other offset, such as -3, is titled by its week's first day.
    return QStringLiteral("Week of ") + dateText(localDate(week.start), DateParts::shortMonthDay);
}

QString weekRangeText(const DateInterval& week) {
    return weekRangeText(week, DateParts::shortMonthDay);
}

QString countText(const WeekStats& stats) {
    return QStringLiteral("%1 of %2 tasks")
        .arg(QString::number(stats.finished), QString::number(stats.planned));
}

QString averagePriorityText(const WeekStats& stats) {
    if (stats.finished == 0) return enDash;
    return decimalText(stats.avgPriority, 1);
}

QString streakLabel(qint64 current) {
    return current == 1 ? QStringLiteral("Day streak") : QStringLiteral("Days streak");
}

QString followUpsClosedText(const WeekStats& stats) {
    if (stats.followUps == 0) return enDash;
    return QString::number(stats.followUpsDone) + QStringLiteral(" of ") +
           QString::number(stats.followUps);
}

} // namespace quillet
