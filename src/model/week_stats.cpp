#include "model/week_stats.h"
#include "model/planning.h"

namespace quillet {

TaskList tasks(const DateInterval& in, const TaskList& from) {
    TaskList result;
    for (const TaskPtr& task : from) {
        const auto day = task->day();
        if (day && in.contains(*day)) result.push_back(task);
    }
    return result;
}

WeekStats weekStats(const TaskList& tasks, const DateInterval& in) {
    WeekStats stats;
    qint64 prioritySum = 0;
    for (const TaskPtr& task : quillet::tasks(in, tasks)) {
        const bool followUp = isFollowUpTitle(task->title());
        const bool done = task->isDone();
        if (followUp) {
            ++stats.followUps;
            if (done) ++stats.followUpsDone;
            if (task->isOpen()) ++stats.followUpsWaiting;
        }
        if (followUp && !done) continue; // counted once completed
        ++stats.planned;
        if (done) {
            ++stats.finished;
            prioritySum += task->priority();
        }
    }
    if (stats.finished > 0) stats.avgPriority = double(prioritySum) / double(stats.finished);
    return stats;
}

QDateTime earliestWeekStart(const TaskList& tasks, const QDateTime& fallback, int weekStart) {
    std::optional<QDateTime> earliest;
    for (const TaskPtr& task : tasks) {
        const auto day = task->day();
        if (day && (!earliest || isBefore(*day, *earliest))) earliest = day;
    }
    return weekInterval(earliest.value_or(fallback), weekStart).start;
}

} // namespace quillet
