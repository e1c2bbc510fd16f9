#pragma once
#include "model/notification_center.h"
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

namespace quillet {

class DesktopNotifications;

// Shows the program's pending reminders at their minute, window open or not. It sleeps until
// the next one is due and wakes for nothing else but a change of the pending requests or of
// the settings file, a jump of the clock (`check()`, called from outside) and a notification
// service appearing. A reminder missed by more than the grace (the computer was off or asleep)
// is dropped unshown; one the settings no longer ask for is never shown. While either file
// can't be read, that is logged once and nothing is shown.
class ReminderHelper : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    struct Files {
        QString pending;  // the pending requests the window writes
        QString settings; // the settings file (the reminder times)
        QString handled;  // when reminders were last shown, so a restart shows none twice
    };
    // The standard places of the three files.
    static Files defaultFiles();

    // Reads both files and checks at once. `now` is the clock (the system clock when empty).
    ReminderHelper(Files files, DesktopNotifications& notifications, Clock now = {},
                   QObject* parent = nullptr);

    // Reads the pending requests and the reminder settings again, then checks.
    void reload();
    // Shows what is due, drops what was missed, and sleeps until the next one.
    void check();

    // Whether a reminder is on by the settings last read (true while they can't be read).
    bool remindersOn() const;
    // How long the helper sleeps before its next check; none when nothing is left to come.
    std::optional<qint64> waitMs() const;

signals:
    void shown(const quillet::NotificationRequest& request);
    // The settings were read with both reminders off: nothing is left to do.
    void remindersTurnedOff();

private:
    void watch();
    void readSettings();
    void readPending();
    void markHandled(const QDateTime& through);
    void arm(const std::optional<QDateTime>& next, const QDateTime& now);

    Files files_;
    DesktopNotifications& notifications_;
    Clock now_;
    QFileSystemWatcher watcher_;
    QTimer reloadSoon_; // one reload for a burst of file events
    QTimer due_;
    std::vector<NotificationRequest> pending_;
    qint64 morning_ = -1;
    qint64 evening_ = -1;
    bool pendingReadable_ = true;
    bool settingsReadable_ = true;
    bool waitingForService_ = false;
    QDateTime handled_; // everything due up to here has been shown or dropped
};

} // namespace quillet
