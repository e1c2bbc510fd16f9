#pragma once
#include "model/daily_rules.h"
#include "model/todo_task.h"

namespace quillet {

// Runs of days on which every counted task was done.
struct TaskStreak {
    qint64 current = 0; // ending at today (an unfinished today does not break it)
    qint64 best = 0;
    bool operator==(const TaskStreak&) const = default;
};

// Days are keyed by the tasks on them: a day is good when every task counted on it is done;
// each day from a task's firstDay up to the day before its present day is a missed day. Open
// follow-ups do not count. Days after `today` are ignored.
TaskStreak taskStreak(const TaskList& tasks, const QDateTime& today);
// Days back from today on which every due daily was done; days with nothing due are passed
// over, and an unfinished today does not break the run.
qint64 allDailiesStreak(const DailyList& dailies, const DailyKeySet& done, const QDateTime& today);
// Due days of one daily back from today on which it was done.
qint64 dailyStreak(const DailyTask& daily, const DailyKeySet& done, const QDateTime& today);

} // namespace quillet
