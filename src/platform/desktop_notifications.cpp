/*
 * Talks to the freedesktop notification service over D-Bus. show sends an asynchronous Notify call
 * and records the id the service returns, and the service's ActionInvoked and NotificationClosed
 * signals are matched against those ids. A service watcher recomputes availability whenever the
 * service name changes owner, counting either a current owner or a service the bus can activate on
 * demand.
 */
#include "platform/desktop_notifications.h"
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcDesktopNotify, "quillet.notifications")

namespace quillet {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString defaultAction = QStringLiteral("default");
// The icon and desktop entry the program is installed under.
const QString programIcon = QStringLiteral("quillet");
} // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus),
      watcher_(
          new QDBusServiceWatcher(service, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // Losing the owner still leaves the service available when the bus can start it.
                // The signal fires only when this combined answer flips.
                const bool now = !owner.isEmpty() || activatable();
                if (now == available_) return;
                available_ = now;
                emit availableChanged(available_);
            });
    // From any sender: a service that restarted still tells about ids of ours it shows.
    bus_.connect(QString(), path, service, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(QString(), path, service, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
    // With no bus interface available_ stays false; otherwise the starting state is asked
    // synchronously here.
    if (QDBusConnectionInterface* bus = bus_.interface())
        available_ = bus->isServiceRegistered(service).value() || activatable();
}

bool DesktopNotifications::activatable() const {
    QDBusConnectionInterface* bus = bus_.interface();
    return bus && bus->activatableServiceNames().value().contains(service);
}

void DesktopNotifications::show(const NotificationRequest& request) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), programIcon);
    if (!request.defaultSound) hints.insert(QStringLiteral("suppress-sound"), true);
    const QStringList actions{defaultAction, QStringLiteral("Open Quillet")};
    // Notify's arguments in order: app name, a replaces-id of 0 for a new notification, icon,
    // summary, body, actions as key/label pairs, hints, and an expiry of -1 that leaves the
    // timeout to the server.
    call << QCoreApplication::applicationName() << uint(0) << programIcon << request.title
         << request.body << actions << hints << int(-1);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = request.identifier](QDBusPendingCallWatcher* watcher) {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError())
                    qCWarning(lcDesktopNotify) << "The notification service did not show"
                                               << identifier << ":" << reply.error().message();
                else
                    shown_.insert(reply.value());
            });
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
    // The signals arrive for every program's notifications; only the default action on an id we
    // were given that hasn't closed yet emits activated.
    if (action == defaultAction && shown_.contains(id)) emit activated();
}

void DesktopNotifications::notificationClosed(uint id, uint) {
    shown_.remove(id);
}

} // namespace quillet
