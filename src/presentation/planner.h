#pragma once
#include "presentation/keyed_job.h"
#include "presentation/shell_state.h"
#include <QObject>
#include <QPointer>

namespace quillet {

// The planner of one main window: it reads the store's live lists and the settings, derives
// leftovers, today's tasks and the Daily badge, runs the duplicate sweep and the carry-over,
// and carries out the window's planning commands. Widgets draw its state and forward input.
class Planner : public QObject {
    Q_OBJECT
public:
    // `today` is the start of the current day (now's when invalid). Evaluates at once, so the
    // keyed jobs have run and state() is current when the constructor returns.
    explicit Planner(ModelContext& context, const QDateTime& today = QDateTime(),
                     QObject* parent = nullptr);

    const ShellState& state() const { return state_; }
    // The context the commands change; null once it is gone.
    ModelContext* context() const { return context_; }
    // Follows another context (a replaced store) and evaluates.
    void setContext(ModelContext& context);
    QDateTime today() const { return today_; }
    // Takes in the store's history if it is still on its way (see ModelContext::Loading) and
    // evaluates: for whoever is about to show what lies before the recent days.
    void finishLoading();
    // A new day (the day refresh): re-evaluates, which re-keys the carry-over.
    void setToday(const QDateTime& today);

    // Spreads the Unplanned tasks over the remaining work days, marks the week planned and asks
    // for the bloom.
    void spreadWeek();
    // Places the open tasks of the rest of the week (and the Unplanned ones) afresh over the
    // remaining work days and marks the week planned. No sound.
    void replanWeek();
    // Inserts a new task; an Unplanned one goes straight onto a remaining work day when the week
    // is planned.
    void addTask(const QString& title, qint64 priority, const std::optional<QDateTime>& day);
    // Whether the stored planned week is exactly the start of the current week.
    bool weekIsPlanned() const;

public slots:
    // Re-reads the lists and settings, runs the keyed jobs and emits the new state.
    void evaluate();

signals:
    void stateChanged(const quillet::ShellState& state);
    // The week has been spread: the shell plays the bloom.
    void bloomRequested();

private:
    void follow(ModelContext& context);
    // Keyed by the number of tasks: keeps the earliest-listed task of each id (among equal
    // listing times, the one every mirrored device keeps: see duplicates()). Keyed by the
    // numbers of dailies and marks: keeps one daily per id and one mark per daily and day (see
    // duplicateDailies()).
    void sweepDuplicates(ModelContext& context);
    // Keyed by today and the stored planning day: moves open tasks of earlier days to today.
    void carryOverToToday(ModelContext& context, int weekStart);
    // Brings the state up to date with the context's lists and the settings.
    void refreshState(ModelContext& context, int weekStart);
    // The start of the current week in seconds since 1970, as "plannedWeek" stores it.
    double currentWeekStart() const;

    QPointer<ModelContext> context_;
    QDateTime today_;
    ShellState state_;
    KeyedJob<size_t> sweep_;
    KeyedJob<std::pair<size_t, size_t>> dailySweep_;
    KeyedJob<std::pair<qint64, double>> carryOver_;
};

} // namespace quillet
