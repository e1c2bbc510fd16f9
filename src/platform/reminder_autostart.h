#pragma once
#include <QObject>
#include <QString>

namespace quillet {

// The reminder helper, quillet-reminders, shows the reminders at their minute whether or not
// the window is open. While any reminder is on it is started at login through an XDG autostart
// entry and kept running; with both off the entry goes away and the helper ends by itself.

// The helper's name on the session bus while it runs (one per user).
extern const QString reminderHelperBusName;

// $XDG_CONFIG_HOME/autostart/quillet-reminders.desktop
QString reminderAutostartFile();

// The autostart entry that starts the helper at `helper`, an absolute path.
QString reminderAutostartEntry(const QString& helper);

// `argument` as one argument of a desktop entry's Exec key, quoted and escaped where needed.
QString desktopExecArgument(const QString& argument);

// Follows the reminder settings from the window: while any reminder is on, the autostart entry
// names `helper` and the helper runs (started at once when it isn't running); with both off,
// the entry is removed.
class ReminderAutostart : public QObject {
    Q_OBJECT
public:
    explicit ReminderAutostart(const QString& helper, QObject* parent = nullptr);

    // Brings the entry and the helper in line with the settings now.
    void update();

    // quillet-reminders beside the running program.
    static QString helperBesideProgram();

private:
    void startHelper();

    QString helper_;
};

} // namespace quillet
