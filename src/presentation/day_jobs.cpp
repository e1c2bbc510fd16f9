#include "presentation/day_jobs.h"
#include "model/calendar.h"
#include "model/local_zone.h"
#include "model/model_context.h"
#include "model/reminders.h"
#include "model/settings.h"
#include "model/store_error.h"
#include "model/week_rules.h"
#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcDayJobs, "quillet.dayjobs")

namespace quillet {

namespace {
qint64 openCount(const TaskList& tasks) {
    return std::count_if(tasks.begin(), tasks.end(),
                         [](const TaskPtr& task) { return !task->completedAt(); });
}
} // namespace

DayJobs::DayJobs(ModelContext& context, NotificationCenter& center, Services services, Clock now,
                 QObject* parent)
    : QObject(parent), context_(&context), center_(center), services_(std::move(services)),
      now_(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })) {
    // A reminder time written anywhere (the settings window) replaces the requests at once, so
    // one turned off or moved is gone before its minute. (A new planning day comes through the
    // planner's state, which carries the week start the texts need.)
    connect(&Settings::shared(), &Settings::changed, this, [this](const QString& key) {
        if (state_ && (key == SettingsKey::morningMinutes || key == SettingsKey::eveningMinutes))
            stateChanged(*state_);
    });
}

void DayJobs::setContext(ModelContext& context) {
    context_ = &context;
}

void DayJobs::start(const ShellState& state) {
    if (services_.checkForUpdates) services_.checkForUpdates();
    state_ = state;
    reschedule(state);
}

void DayJobs::stateChanged(const ShellState& state) {
    state_ = state;
    if (scheduled_ && reminderKey(state) != *scheduled_) reschedule(state);
}

// The key holds today besides the Part's five values: a new day with the same counts must
// still replace yesterday's evening summary and move the week of requests on.
DayJobs::ReminderKey DayJobs::reminderKey(const ShellState& state) const {
    const TaskList today = tasks(state.today, state.tasks);
    const Settings& settings = Settings::shared();
    return {openCount(today),
            qint64(today.size()),
            settings.morningMinutes(),
            settings.eveningMinutes(),
            qint64(settings.storedResetWeekday()),
            state.today.toMSecsSinceEpoch()};
}

void DayJobs::reschedule(const ShellState& state) {
    const ReminderKey key = reminderKey(state);
    scheduled_ = key;
    scheduleReminders(key[2], key[3], key[0], key[1], center_, now_(), state.weekStart);
    // Widget timelines would be reloaded here; the desktop has no such widgets.
}

void DayJobs::refreshDay() {
    rereadLocalZone();
    const QDateTime day = startOfDay(now_());
    if (state_ && day != state_->today) emit todayChanged(day);
    dailyBackup();
    if (services_.checkForUpdates) services_.checkForUpdates();
}

void DayJobs::phaseChanged(Phase phase) {
    switch (phase) {
    case Phase::background:
        try {
            if (context_) context_->save();
        } catch (const StoreError& error) {
            // The store keeps the changes and saves them later on its own.
            qCWarning(lcDayJobs) << "Saving on going to the background failed:" << error.what();
        }
        dailyBackup();
        break;
    case Phase::active:
        refreshDay();
        break;
    case Phase::inactive:
        break;
    }
}

void DayJobs::dailyBackup() {
    const QString key = now_().date().toString(Qt::ISODate);
    Settings& settings = Settings::shared();
    if (settings.lastBackupDay() == key) return;
    if (!services_.backup) return;
    try {
        services_.backup();
        settings.setLastBackupDay(key);
    } catch (const std::exception& error) {
        // Tried again at the next trigger of the same day.
        qCWarning(lcDayJobs) << "The daily backup failed:" << error.what();
    }
}

} // namespace quillet
