#pragma once
#include "model/notification_center.h"
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace quillet {

// The program's notification requests on the desktop: kept in a JSON file (so a restart keeps
// them) and each delivered at its local date and time through the desktop notification service
// (org.freedesktop.Notifications on the session bus) while the program runs. A request whose
// time has passed when it is added is dropped without being shown. Without a session bus or a
// notification service nothing fails: requests are kept and nothing is shown.
class DesktopNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `file` holds the pending requests; `now` is the clock (the system clock when empty).
    explicit DesktopNotificationCenter(const QString& file, Clock now = {},
                                       QObject* parent = nullptr);

    void removeAllPendingRequests() override;
    void add(const NotificationRequest& request) override;

    // The pending requests, soonest first.
    const std::vector<NotificationRequest>& pending() const { return pending_; }

    // Delivers every request whose time has come and arms the timer for the next one.
    void deliverDue();

    // The pending-requests file in the program's settings folder.
    static QString defaultFile();

signals:
    // A request was handed to the notification service (or would have been, without one).
    void delivered(const NotificationRequest& request);

private:
    QDateTime dueAt(const NotificationRequest& request) const;
    void load();
    void sortPending();
    void store() const;
    void arm();
    void show(const NotificationRequest& request) const;

    QString file_;
    Clock now_;
    std::vector<NotificationRequest> pending_;
    QTimer timer_;
};

} // namespace quillet
