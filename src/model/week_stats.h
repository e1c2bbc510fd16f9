#pragma once
#include "model/week_rules.h"

namespace quillet {

// The counts of one planning week.
struct WeekStats {
    qint64 planned = 0;          // tasks of the week, less the follow-ups not completed
    qint64 finished = 0;         // of those, the completed ones
    double avgPriority = 0;      // mean priority of the finished ones; 0 when none
    qint64 followUps = 0;        // follow-ups of the week
    qint64 followUpsDone = 0;    // completed follow-ups
    qint64 followUpsWaiting = 0; // open follow-ups
    bool operator==(const WeekStats&) const = default;
};

// The tasks whose day lies in the interval, in input order.
TaskList tasks(const DateInterval& in, const TaskList& from);
WeekStats weekStats(const TaskList& tasks, const DateInterval& in);
// The start of the planning week that holds the earliest planned day (done and dropped tasks
// included), or of the fallback's week when no task has a day.
QDateTime earliestWeekStart(const TaskList& tasks, const QDateTime& fallback, int weekStart);

} // namespace quillet
