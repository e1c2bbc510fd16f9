#pragma once
#include "model/notification_center.h"
#include <QDBusConnection>
#include <QObject>
#include <QSet>

class QDBusServiceWatcher;

namespace quillet {

// Shows notifications through the desktop notification service (org.freedesktop.Notifications
// on the session bus) under the program's name and icon, each with a default action, and
// tells when the user activates one of them. Follows whether a service is there to show them:
// one that owns its name on the bus, or one the bus starts on the first call.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // Whether a notification service is there now.
    bool available() const { return available_; }
    // Hands one notification to the service without waiting; a failure is logged.
    void show(const NotificationRequest& request);

signals:
    // A notification service appeared on the bus, or went away.
    void availableChanged(bool available);
    // The user activated one of the notifications shown here (clicked it).
    void activated();

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    bool activatable() const;

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_;
    bool available_ = false;
    QSet<uint> shown_; // ids of ours the service still shows
};

} // namespace quillet
