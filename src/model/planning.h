#pragma once
#include "model/week_rules.h"

namespace quillet {

// The one mark of a follow-up: its title begins with this text (case-sensitive, with the blank).
inline const QString followUpPrefix = QStringLiteral("Follow up: ");
bool isFollowUpTitle(const QString& title);

// a before b when a has the higher priority.
bool priorityOrder(const TaskPtr& a, const TaskPtr& b);
// a before b when a was listed earlier.
bool listedOrder(const TaskPtr& a, const TaskPtr& b);

// Moves each task onto one of the days, highest priority first onto the earliest days, filling
// each day up to the even share of the open tasks already planned there (from `existing`) plus
// the tasks placed; the last day takes what the others cannot. No days: nothing happens.
void spread(const TaskList& tasks, const DayList& over, const TaskList& existing,
            const QDateTime& now = QDateTime::currentDateTime());

// The suggested day for a task of this priority among the remaining work days from `from`.
QDateTime defaultDay(qint64 forPriority, const QDateTime& from, int weekStart);

// Moves the open tasks planned on earlier days of this week to `to` (today). Only `day` is
// written, so firstDay keeps recording the earlier day.
void carryOver(const TaskList& tasks, const QDateTime& to, int weekStart);

// The open tasks left from before the week of `asOf`: planned on an earlier day, or unplanned
// since before the week began; in priorityOrder (stable).
TaskList leftovers(const TaskList& tasks, const QDateTime& asOf, int weekStart);
// What the window shows of today in one pass over the tasks: leftovers(tasks, today, weekStart)
// and tasks(today, tasks).
struct DayLists {
    TaskList leftovers;
    TaskList todaysTasks;
};
DayLists dayLists(const TaskList& tasks, const QDateTime& today, int weekStart);

// The title of a task's follow-up: the prefix in front, unless it is already there.
QString followUpTitle(const TodoTask& task);
// Finishes the task at `now` if it is not done yet and returns its follow-up planned on `on`
// (not inserted).
TaskPtr makeFollowUp(TodoTask& task, const QDateTime& on, const QDateTime& now);

// The id of a leftover's kept copy: derived from the old id alone, so copies of one leftover
// made anywhere share their id.
QUuid keptCopyId(const QUuid& of);
// A new unplanned task with the leftover's title, the given priority and the derived id (not
// inserted). The leftover itself is not changed.
TaskPtr keptCopy(const TodoTask& of, qint64 priority,
                 const QDateTime& now = QDateTime::currentDateTime());

// Every task that shares its id with an earlier-listed one (in no particular order). Among
// tasks of one id listed at the same moment (copies of one store), the one kept is the one with
// the smallest `name`, so every device keeps the same record; a named one goes before one
// without a name, and the input order decides only between tasks without names.
TaskList duplicates(const TaskList& in, const SharedName& name = {});

} // namespace quillet
