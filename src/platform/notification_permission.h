#pragma once
#include <QObject>
#include <functional>

namespace quillet {

// Whether the program may show notifications. Asked each time a reminder is switched on.
class NotificationPermission {
public:
    virtual ~NotificationPermission() = default;
    // Asks without blocking. `answer` runs once, later, on the main thread: true when permission
    // is granted, false when it is refused or the question fails. It never runs once `context`
    // has been destroyed.
    virtual void request(QObject* context, std::function<void(bool granted)> answer) = 0;
};

// On this desktop permission means that the desktop notification service
// (org.freedesktop.Notifications) answers on the session bus.
class DesktopNotificationPermission : public NotificationPermission {
public:
    // How long the service may take to answer (it may have to be started first).
    static constexpr int answerTimeoutMs = 10000;

    void request(QObject* context, std::function<void(bool granted)> answer) override;
};

} // namespace quillet
