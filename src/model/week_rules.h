#pragma once
#include "model/calendar.h"
#include "model/todo_task.h"
#include <vector>

namespace quillet {

using DayList = std::vector<QDateTime>;

// The planning week that contains a date: from the latest start of day on or before it whose
// weekday is `weekStart` (1 Sunday … 7 Saturday; anything else reads as Sunday) to the same
// day a week later, exclusive.
DateInterval weekInterval(const QDateTime& containing, int weekStart);
// The six work days after the planning day, in order.
DayList workDays(const DateInterval& in);
// The work days of the date's week that start at `from` or later, in order; when none does,
// `from` itself alone, so never empty. Callers pass the start of today: then today is among the
// days unless it is the planning day. A later moment of a day leaves that day out.
DayList remainingWorkDays(const QDateTime& from, int weekStart);

// Unplanned list order: higher priority first, then earlier listing.
bool unplannedOrder(const TaskPtr& a, const TaskPtr& b);
// A day's list order: not done before done, then higher priority, then earlier listing.
bool dayListOrder(const TaskPtr& a, const TaskPtr& b);

// The open tasks without a day, in unplannedOrder (stable).
TaskList unplannedTasks(const TaskList& in);
// Whether unplannedTasks(in) holds any task (without listing them).
bool hasUnplannedTasks(const TaskList& in);
// The tasks planned exactly on `on` that are not dropped, done ones included, in dayListOrder
// (stable).
TaskList tasks(const QDateTime& on, const TaskList& in);
// tasks(day, in) for each of `days`, in one pass over `in`.
std::vector<TaskList> tasksOnDays(const DayList& days, const TaskList& in);

} // namespace quillet
