#include "presentation/planner.h"
#include "model/calendar.h"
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
    follow(context);
    evaluate();
}

void Planner::follow(ModelContext& context) {
    if (context_) disconnect(context_, nullptr, this, nullptr);
    context_ = &context;
    connect(&context, &ModelContext::changed, this, &Planner::evaluate);
}

void Planner::setContext(ModelContext& context) {
    follow(context);
    evaluate();
}

void Planner::finishLoading() {
    if (!context_ || !context_->isLoading()) return;
    context_->finishLoading();
    evaluate();
}

void Planner::setToday(const QDateTime& today) {
    if (today == today_) return;
    today_ = today;
    evaluate();
}

void Planner::evaluate() {
    if (!context_) return;
    ModelContext& context = *context_;
    const int weekStart = Settings::shared().resetWeekday();
    sweepDuplicates(context);
    carryOverToToday(context, weekStart);
    state_ = derive(context, weekStart);
    emit stateChanged(state_);
}

void Planner::sweepDuplicates(ModelContext& context) {
    sweep_.run(context.tasks().size(), [&] {
        // Among equal listing times, the record every mirrored device keeps.
        for (const auto& duplicate : duplicates(context.tasks(), context.sharedNames()))
            context.remove(duplicate);
    });
}

void Planner::carryOverToToday(ModelContext& context, int weekStart) {
    // The key takes the planning day as stored: a stored 0 stays 0 here.
    const double storedWeekStart = Settings::shared().storedResetWeekday();
    carryOver_.run({today_.toMSecsSinceEpoch(), storedWeekStart},
                   [&] { carryOver(context.tasks(), today_, weekStart); });
}

ShellState Planner::derive(ModelContext& context, int weekStart) const {
    ShellState state;
    state.tasks = context.tasks();
    state.today = today_;
    state.dailies = context.dailies();
    state.checks = context.checks();
    state.dailyOn = Settings::shared().dailyEnabled();
    state.dailyBadge = state.dailyOn ? dailyBadge(state.dailies, state.checks, today_)
                                     : std::optional<DailyBadge>();
    state.weekStart = weekStart;
    DayLists lists = dayLists(state.tasks, today_, weekStart);
    state.leftovers = std::move(lists.leftovers);
    state.todaysTasks = std::move(lists.todaysTasks);
    return state;
}

double Planner::currentWeekStart() const {
    return double(weekInterval(state_.today, state_.weekStart).start.toMSecsSinceEpoch()) / 1000.0;
}

void Planner::spreadWeek() {
    spread(unplannedTasks(state_.tasks), remainingWorkDays(state_.today, state_.weekStart),
           state_.tasks);
    Settings::shared().setPlannedWeek(currentWeekStart());
    emit bloomRequested();
}

void Planner::replanWeek() {
    const DayList days = remainingWorkDays(state_.today, state_.weekStart);
    TaskList chosen;
    for (const auto& task : state_.tasks) {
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
    if (!day && weekIsPlanned())
        spread({task}, remainingWorkDays(state_.today, state_.weekStart), existing);
}

bool Planner::weekIsPlanned() const {
    return Settings::shared().plannedWeek() == currentWeekStart();
}

} // namespace quillet
