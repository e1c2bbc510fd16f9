/*
 * Filters and counts the tasks of a planning week by their day field. IntervalProbe builds the two
 * InstantProbe bounds once, so a loop over many tasks reuses them. tasks() keeps the matching
 * tasks in input order, and weekStats() tallies them in a single pass. earliestWeekStart() looks
 * at every task's day, whatever its state, and maps the earliest one through weekInterval.
 */
#include "model/week_stats.h"
#include "model/planning.h"
#include "model/record_scan.h"

namespace quillet {

namespace {

// The interval's bounds, each compared against many days.
struct IntervalProbe {
    explicit IntervalProbe(const DateInterval& in) : start(in.start), end(in.end) {}
    bool contains(const QDateTime& date) const {
        // The calendar date is read once here and handed to both bounds, not worked out again for
        // each comparison.
        const QDate reading = date.date();
        return start.compare(date, reading) >= 0 && end.compare(date, reading) < 0;
    }
    InstantProbe start;
    InstantProbe end;
};

} // namespace

TaskList tasks(const DateInterval& in, const TaskList& from) {
    const IntervalProbe interval(in);
    TaskList result;
    for (const TaskPtr& task : from) {
        const QDateTime* day = dateIn(*task, TodoTask::DayField);
        if (day && interval.contains(*day)) result.push_back(task);
    }
    return result;
}

WeekStats weekStats(const TaskList& tasks, const DateInterval& in) {
    const IntervalProbe interval(in);
    WeekStats stats;
    // Summed as an integer and divided only at the end.
    qint64 prioritySum = 0;
    for (const TaskPtr& task : tasks) {
        const QDateTime* day = dateIn(*task, TodoTask::DayField);
        if (!day || !interval.contains(*day)) continue;
        const QString* title = textIn(*task, TodoTask::TitleField);
        // A task without a title is never a follow-up.
        const bool followUp = title && isFollowUpTitle(*title);
        const bool done = task->isDone();
        if (followUp) {
            ++stats.followUps;
            if (done) ++stats.followUpsDone;
            if (task->isOpen()) ++stats.followUpsWaiting;
        }
        if (followUp && !done) continue; // counted once completed
        // Example: an open follow-up plus a done task of priority 2 gives followUps 1, planned 1,
        // finished 1, avgPriority 2.
        ++stats.planned;
        if (done) {
            ++stats.finished;
            prioritySum += task->priority();
        }
    }
    // With no finished task, avgPriority keeps its default of 0 and there is no division by zero.
    // For example, priorities 3 and 1 give 4 / 2 = 2.0.
    if (stats.finished > 0) stats.avgPriority = double(prioritySum) / double(stats.finished);
    return stats;
}

QDateTime earliestWeekStart(const TaskList& tasks, const QDateTime& fallback, int weekStart) {
    std::optional<QDateTime> earliest;
    for (const TaskPtr& task : tasks) {
        const QDateTime* day = dateIn(*task, TodoTask::DayField);
        // On equal days the first one listed is kept.
        if (day && (!earliest || isBefore(*day, *earliest))) earliest = *day;
    }
    // When no task has a day, the week of the fallback is used.
    return weekInterval(earliest.value_or(fallback), weekStart).start;
}

} // namespace quillet
