#pragma once
#include "model/notification_center.h"
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace quillet {

// The program's notification requests on the desktop: kept in a file that the reminder helper
// (quillet-reminders) follows and shows each request from at its minute, whether or not the
// window is open. The window never shows them itself, so each is shown once. A request whose
// time has passed when it is added is dropped.
//
// Changes reach the file at the end of the event-loop turn (one write for a whole
// rescheduling), and at the latest when the centre is destroyed.
class DesktopNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `file` holds the pending requests; `now` is the clock (the system clock when empty).
    explicit DesktopNotificationCenter(const QString& file, Clock now = {},
                                       QObject* parent = nullptr);
    ~DesktopNotificationCenter() override;

    void removeAllPendingRequests() override;
    void add(const NotificationRequest& request) override;

    // The pending requests, soonest first.
    const std::vector<NotificationRequest>& pending() const { return pending_; }

    // Writes changes not yet in the file now.
    void flush();

    // The pending-requests file in the program's settings folder.
    static QString defaultFile();

private:
    void changed();

    QString file_;
    Clock now_;
    std::vector<NotificationRequest> pending_;
    bool unwritten_ = false;
};

} // namespace quillet
