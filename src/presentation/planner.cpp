/*
 * Keeps one window's ShellState in step with a model context and the settings. A change of the
 * context, of the daily or reset-weekday setting, a new context or a new day leads to evaluate,
 * which sweeps duplicate records, then carries open tasks over to today, then copies the lists and
 * derived values into state_ and emits stateChanged. The sweeps and the carry-over run through
 * keyed jobs: the record counts key the sweeps, and today with the stored planning day keys the
 * carry-over. The planning commands spread tasks over the remaining work days and store the week's
 * start as the planned week, which weekIsPlanned compares against.
 */
#include "presentation/planner.h"
#include "model/calendar.h"
#include "model/daily_rules.h"
#include "model/planning.h"
#include "model/settings.h"
#include "model/week_rules.h"
#include <algorithm>

namespace quillet {

Planner::Planner(ModelContext& context, const QDateTime& today, QObject* parent)
    : QObject(parent), today_(today.isValid() ? today : startOfDay(QDateTime::currentDateTime())) {
    Settings& settings = Settings::shared();
    connect(&settings, &Settings::dailyEnabledChanged, this, &Planner::evaluate);
    connect(&settings, &Settings::resetWeekdayChanged, this, &Planner::evaluate);
    // The context is followed before the first evaluation, because evaluate returns at once while
    // there is no context.
    follow(context);
    evaluate();
}

void Planner::follow(ModelContext& context) {
    // Drops every connection from the old context to this planner, so its changes stop triggering
    // evaluate; a destroyed old context reads null through the QPointer and is skipped.
    if (context_) disconnect(context_, nullptr, this, nullptr);
    context_ = &context;
    connect(&context, &ModelContext::changed, this, &Planner::evaluate);
}

void Planner::setContext(ModelContext& context) {
    follow(context);
    dailySweep_.reset(); // another store: its counts say nothing about what was swept
    evaluate();
}

void Planner::finishLoading() {
    // Without a context, or with one that is not loading, nothing happens and no extra state is
    // emitted.
    if (!context_ || !context_->isLoading()) return;
    context_->finishLoading();
    evaluate();
}

void Planner::setToday(const QDateTime& today) {
    // An unchanged day returns without evaluating or emitting.
    if (today == today_) return;
    today_ = today;
    evaluate();
}

void Planner::evaluate() {
    if (!context_) return;
    ModelContext& context = *context_;
    const int weekStart = Settings::shared().resetWeekday();
    // The carry-over and the state both read the task list only after the duplicates are gone, and
    // the state is refreshed last so it reflects both jobs.
    sweepDuplicates(context);
    carryOverToToday(context, weekStart);
    refreshState(context, weekStart);
    emit stateChanged(state_);
}

void Planner::sweepDuplicates(ModelContext& context) {
    // Keyed by the number of tasks.
    sweep_.run(context.tasks().size(), [&] {
        // Among equal listing times, the record every mirrored device keeps.
        for (const auto& duplicate : duplicates(context.tasks(), context.sharedNames()))
            context.remove(duplicate);
    });
    // Copies of dailies and marks that stores synced by earlier builds were left with.
    dailySweep_.run({context.dailies().size(), context.checks().size()}, [&] {
        for (const auto& duplicate : duplicateDailies(context.dailies(), context.sharedNames()))
            context.remove(duplicate);
        for (const auto& duplicate : duplicateChecks(context.checks(), context.sharedNames()))
            context.remove(duplicate);
    });
}

void Planner::carryOverToToday(ModelContext& context, int weekStart) {
    // The key takes the planning day as stored: a stored 0 stays 0 here.
    const double storedWeekStart = Settings::shared().storedResetWeekday();
    carryOver_.run({today_.toMSecsSinceEpoch(), storedWeekStart},
                   [&] { carryOver(context.tasks(), today_, weekStart); });
}

namespace {

// Makes `held` equal to `live`, copying only the records not held at that place already: a copy
// touches the record's shared count, which over a long history costs more than comparing.
template <typename T>
void keepUp(std::vector<std::shared_ptr<T>>& held, const std::vector<std::shared_ptr<T>>& live) {
    // Shrinking drops the tail; growing adds null entries that the loop fills. Held [a, b, c] with
    // live [a, x] becomes [a, x], with only b replaced.
    held.resize(live.size());
    for (size_t i = 0; i < live.size(); ++i)
        if (held[i] != live[i]) held[i] = live[i];
}

} // namespace

void Planner::refreshState(ModelContext& context, int weekStart) {
    keepUp(state_.tasks, context.tasks());
    keepUp(state_.dailies, context.dailies());
    keepUp(state_.checks, context.checks());
    state_.today = today_;
    state_.dailyOn = Settings::shared().dailyEnabled();
    // With the daily off, the badge is empty rather than computed.
    state_.dailyBadge = state_.dailyOn ? dailyBadge(state_.dailies, state_.checks, today_)
                                       : std::optional<DailyBadge>();
    state_.weekStart = weekStart;
    // Derived from state_.tasks just brought up to date, then moved into the state without
    // copying.
    DayLists lists = dayLists(state_.tasks, today_, weekStart);
    state_.leftovers = std::move(lists.leftovers);
    state_.todaysTasks = std::move(lists.todaysTasks);
}

double Planner::currentWeekStart() const {
    // Milliseconds divided by 1000, a whole number of seconds for the week's first instant.
    return double(weekInterval(state_.today, state_.weekStart).start.toMSecsSinceEpoch()) / 1000.0;
}

void Planner::spreadWeek() {
    // Works from state_, the last evaluated state, for its tasks, today and planning day.
    spread(unplannedTasks(state_.tasks), remainingWorkDays(state_.today, state_.weekStart),
           state_.tasks);
    Settings::shared().setPlannedWeek(currentWeekStart());
    emit bloomRequested();
}

void Planner::replanWeek() {
    const DayList days = remainingWorkDays(state_.today, state_.weekStart);
    TaskList chosen;
    for (const auto& task : state_.tasks) {
        // Only open tasks are taken, and only those without a day or with a day among the
        // remaining work days; open tasks on other days keep their day.
        if (!task->isOpen()) continue;
        const auto day = task->day();
        if (!day || std::any_of(days.begin(), days.end(),
                                [&](const QDateTime& d) { return sameInstant(d, *day); }))
            chosen.push_back(task);
    }
    spread(chosen, days, TaskList());
    Settings::shared().setPlannedWeek(currentWeekStart());
}

void Planner::addTask(const QString& title, qint64 priority, const std::optional<QDateTime>& day) {
    if (!context_) return;
    auto task = std::make_shared<TodoTask>(title, priority, day);
    const TaskList existing = state_.tasks; // the list as it stood before the insert
    context_->insert(task);
    // A task given a day, or one added while the week is not planned, stays exactly as inserted.
    if (!day && weekIsPlanned())
        spread({task}, remainingWorkDays(state_.today, state_.weekStart), existing);
}

bool Planner::weekIsPlanned() const {
    // An exact comparison of two values made by currentWeekStart; changing the reset weekday moves
    // the week's start, so the week then reads as unplanned.
    return Settings::shared().plannedWeek() == currentWeekStart();
}

} // namespace quillet
