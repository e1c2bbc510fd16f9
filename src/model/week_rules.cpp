/*
 * Builds the week around a moment and sorts tasks into the unplanned list and into per-day lists.
 * weekInterval gives the seven days from a chosen start weekday, workDays the six that follow that
 * start, and remainingWorkDays drops those already begun. tasksOnDays matches each planned,
 * undropped task against every requested day in one pass, then orders each list with dayListOrder,
 * which falls back to unplannedOrder.
 */
#include "model/week_rules.h"
#include "model/record_scan.h"
#include <algorithm>
#include <iterator>

namespace quillet {

DateInterval weekInterval(const QDateTime& containing, int weekStart) {
    // An out-of-range start falls back to weekday 1.
    if (weekStart < 1 || weekStart > 7) weekStart = 1;
    const QDate day = localDate(containing);
    // E.g. a Wednesday (4) with weekStart 2: offset (4 - 2 + 7) % 7 = 2, so the week begins two
    // dates earlier.
    const int offset = (calendarWeekday(day) - weekStart + 7) % 7;
    const QDate start = day.addDays(-offset);
    return {startOfDay(start), startOfDay(start.addDays(7))};
}

DayList workDays(const DateInterval& in) {
    DayList days;
    days.reserve(6);
    // Days 1 to 6 after the start: the start day itself is left out.
    for (int i = 1; i <= 6; ++i)
        days.push_back(addDays(in.start, i));
    return days;
}

DayList remainingWorkDays(const QDateTime& from, int weekStart) {
    DayList days = workDays(weekInterval(from, weekStart));
    std::erase_if(days, [&](const QDateTime& day) { return isBefore(day, from); });
    // When every work day has begun, `from` alone is returned so the list is never empty.
    if (days.empty()) days.push_back(from);
    return days;
}

bool unplannedOrder(const TaskPtr& a, const TaskPtr& b) {
    // Higher priority first, then the earlier listed.
    if (a->priority() != b->priority()) return a->priority() > b->priority();
    return isBefore(a->listedAt(), b->listedAt());
}

bool dayListOrder(const TaskPtr& a, const TaskPtr& b) {
    // Tasks not done come before done ones.
    if (a->isDone() != b->isDone()) return !a->isDone();
    return unplannedOrder(a, b);
}

namespace {
bool isUnplanned(const TaskPtr& task) {
    return !dateIn(*task, TodoTask::DayField) && task->isOpen();
}
} // namespace

TaskList unplannedTasks(const TaskList& in) {
    TaskList result;
    std::copy_if(in.begin(), in.end(), std::back_inserter(result), isUnplanned);
    std::stable_sort(result.begin(), result.end(), unplannedOrder);
    return result;
}

bool hasUnplannedTasks(const TaskList& in) {
    return std::any_of(in.begin(), in.end(), isUnplanned);
}

TaskList tasks(const QDateTime& on, const TaskList& in) {
    return std::move(tasksOnDays({on}, in).front());
}

std::vector<TaskList> tasksOnDays(const DayList& days, const TaskList& in) {
    std::vector<InstantProbe> probes;
    probes.reserve(days.size());
    for (const QDateTime& day : days)
        probes.emplace_back(day);
    std::vector<TaskList> lists(days.size());
    for (const TaskPtr& task : in) {
        const QDateTime* planned = dateIn(*task, TodoTask::DayField);
        // Dropped tasks show on no day.
        if (!planned || hasDate(*task, TodoTask::DroppedAtField)) continue;
        const QDate date = planned->date(); // read once for every day
        for (size_t i = 0; i < probes.size(); ++i)
            if (probes[i].compare(*planned, date) == 0) lists[i].push_back(task);
    }
    for (TaskList& list : lists)
        std::stable_sort(list.begin(), list.end(), dayListOrder);
    return lists;
}

} // namespace quillet
