#pragma once
#include "presentation/shell_state.h"
#include <QDateTime>
#include <QObject>
#include <array>
#include <functional>
#include <optional>

namespace quillet {

class ModelContext;
class NotificationCenter;

// The main window's jobs that follow the clock and the system: the reminders rescheduled
// whenever today's counts or a reminder setting change (as soon as a setting is written), the day
// refresh (a new day, a wake, the window becoming active), going to the background (save, widget
// reload, backup) and the daily backup, at most one that succeeded per local day.
class DayJobs : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // What the jobs call outside the presentation layer. `backup` throws on failure.
    struct Services {
        std::function<void()> backup;
        std::function<void()> checkForUpdates; // the automatic check when it is due
    };
    enum class Phase { active, inactive, background };

    DayJobs(ModelContext& context, NotificationCenter& center, Services services, Clock now = {},
            QObject* parent = nullptr);

    void setContext(ModelContext& context);

    // The window is shown: the launch update check and the first reminders.
    void start(const ShellState& state);
    // The planner's state changed: reschedules the reminders when their key changed.
    void stateChanged(const ShellState& state);
    // A new day, a wake or an activation: moves today, makes the day's backup, checks for
    // updates when due.
    void refreshDay();
    // The window's phase changed (not called for the phase it opened in).
    void phaseChanged(Phase phase);
    // Makes a backup unless one succeeded on this local day; a failure is retried next time.
    void dailyBackup();

signals:
    // Today's start moved: the planner takes it.
    void todayChanged(const QDateTime& today);

private:
    using ReminderKey = std::array<qint64, 6>;
    ReminderKey reminderKey(const ShellState& state) const;
    void reschedule(const ShellState& state);

    ModelContext* context_;
    NotificationCenter& center_;
    Services services_;
    Clock now_;
    std::optional<ShellState> state_;
    std::optional<ReminderKey> scheduled_;
};

} // namespace quillet
