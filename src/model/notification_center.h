#pragma once
#include <QDate>
#include <QString>

namespace quillet {

// A local notification that fires when the calendar reaches `date` at hour:minute; a repeating
// one fires again on the same weekday and time every week after.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    bool defaultSound = true; // the notification service's default sound
    QDate date;
    int hour = 0;
    int minute = 0;
    bool repeatsWeekly = false;
    bool operator==(const NotificationRequest&) const = default;
};

// The program's pending notification requests, as kept by the notification service.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    // Drops every pending request of the program (delivered ones are left alone).
    virtual void removeAllPendingRequests() = 0;
    // Hands a request over without waiting; a request with an identifier already pending
    // replaces it.
    virtual void add(const NotificationRequest& request) = 0;
};

} // namespace quillet
