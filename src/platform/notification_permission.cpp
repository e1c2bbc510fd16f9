#include "platform/notification_permission.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>

namespace quillet {

void DesktopNotificationPermission::request(QObject* context,
                                            std::function<void(bool granted)> answer) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // No session bus: refused, answered later like every other answer.
        QTimer::singleShot(0, context, [answer] { answer(false); });
        return;
    }
    // Any answer to a harmless question shows that the service is there.
    const QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, answerTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, answer](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         answer(!watcher->isError());
                     });
}

} // namespace quillet
