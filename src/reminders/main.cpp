// quillet-reminders: shows Quillet's reminders at their minute, with the window closed too.
// Started at login (an XDG autostart entry the window writes while a reminder is on) and by
// the window when a reminder is turned on; one runs per user, a second start ends at once.
#include "model/local_zone.h"
#include "platform/clock_watcher.h"
#include "platform/desktop_notifications.h"
#include "platform/reminder_autostart.h"
#include "platform/window_activation.h"
#include "reminders/reminder_helper.h"
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QLoggingCategory>
#include <csignal>

namespace {

Q_LOGGING_CATEGORY(lcMain, "quillet.reminders")

// Takes the helper's name on the bus; false when another helper holds it.
bool claimName(QDBusConnection& bus) {
    return bus.interface()
               ->registerService(quillet::reminderHelperBusName,
                                 QDBusConnectionInterface::DontQueueService,
                                 QDBusConnectionInterface::DontAllowReplacement)
               .value() == QDBusConnectionInterface::ServiceRegistered;
}

} // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit (ulimit -f) fails and is logged instead of ending the
    // helper.
    std::signal(SIGXFSZ, SIG_IGN);
    quillet::readLocalZoneOnce();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillet"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        qCWarning(lcMain) << "No session bus: reminders can't be shown";
        return 1;
    }
    if (!claimName(bus)) return 0; // another helper runs
    quillet::DesktopNotifications notifications(bus);
    quillet::ReminderHelper helper(quillet::ReminderHelper::defaultFiles(), notifications);
    if (!helper.remindersOn()) return 0; // nothing to remind of (a stale autostart entry)

    quillet::ClockWatcher clock;
    QObject::connect(&clock, &quillet::ClockWatcher::jumped, &helper,
                     &quillet::ReminderHelper::check);
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("quillet"));
    QObject::connect(&notifications, &quillet::DesktopNotifications::activated, &app,
                     [program] { quillet::openProgram(program); });
    bool ending = false;
    QObject::connect(&helper, &quillet::ReminderHelper::remindersTurnedOff, &app, [&] {
        if (ending) return;
        ending = true;
        // The name goes first, then the settings are read once more: a reminder turned on
        // meanwhile either finds this helper still running or starts one that gets the name.
        bus.interface()->unregisterService(quillet::reminderHelperBusName);
        helper.reload();
        ending = false;
        if (helper.remindersOn() && claimName(bus)) return;
        QCoreApplication::quit();
    });
    return app.exec();
}
