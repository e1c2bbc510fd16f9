#pragma once
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTime>
#include <QWidget>

class QTimeEdit;

namespace quillet {

class NotificationPermission;
class ToggleSwitch;

// The row of one daily reminder, bound to an integer setting of minutes after midnight (−1 =
// off): a switch that asks for notification permission each time it is turned on and turns on
// only once permission is granted (writing `fallback`), and, while on, a time picker of hours and
// minutes that stores the minutes. A refusal shows the "Notifications are off" alert.
class ReminderRow : public QWidget {
    Q_OBJECT
public:
    ReminderRow(const QString& title, const QString& symbol, const QString& key, int fallback,
                NotificationPermission& permission, QWidget* parent = nullptr);

    // The stored minutes; negative when off.
    int minutes() const;
    // Switching off writes −1 at once; switching on asks for permission first.
    void setOn(bool on);
    // The picker's time for the stored minutes, and storing a picked time (seconds dropped).
    QTime time() const;
    void setTime(const QTime& time);

    ToggleSwitch* toggle() const { return toggle_; }
    QTimeEdit* timePicker() const { return picker_; }
    QWidget* timeRow() const { return timeRow_; }
    // The "Notifications are off" alert while it is shown.
    QMessageBox* deniedAlert() const { return denied_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void showDenied();

    QString key_;
    int fallback_;
    NotificationPermission& permission_;
    ToggleSwitch* toggle_;
    QWidget* timeRow_;
    QTimeEdit* picker_;
    QPointer<QMessageBox> denied_;
};

// Minutes after midnight for a time of day, and the time of day for stored minutes (taken
// within one day).
int minutesOf(const QTime& time);
QTime timeOfMinutes(int minutes);

// The locale's short way of writing a time, with any seconds taken out (some locales, such as
// the C locale, write them even in the short form).
QString hoursAndMinutesFormat(const QLocale& locale);

} // namespace quillet
