/*
 * Builds the settings row for one daily reminder: a switch row and, under it, a time row whose
 * picker stores minutes after midnight in the shared Settings under `key_`. Writes go to Settings
 * only, and the widgets are brought in line by refresh(), which runs once at construction and
 * again whenever Settings reports a change to `key_`. Turning the reminder on waits for the
 * permission callback, so the switch shows on only after `fallback_` has been stored.
 */
#include "shell/reminder_row.h"
#include "look/palette.h"
#include "look/toggle_switch.h"
#include "model/settings.h"
#include "platform/notification_permission.h"
#include "shell/alert.h"
#include "shell/settings_form.h"
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace quillet {

namespace {
constexpr int minutesPerHour = 60;
constexpr int minutesPerDay = 24 * 60;
} // namespace

int minutesOf(const QTime& time) {
    return time.hour() * minutesPerHour + time.minute();
}

QTime timeOfMinutes(int minutes) {
    // Wraps any integer into 0..1439, negatives included, since C++ % keeps the sign: -30 gives
    // -30 + 1440 = 1410, so 23:30; 1500 gives 60, so 01:00.
    const int inDay = ((minutes % minutesPerDay) + minutesPerDay) % minutesPerDay;
    return QTime(inDay / minutesPerHour, inDay % minutesPerHour);
}

QString hoursAndMinutesFormat(const QLocale& locale) {
    // Seconds with the separator before them (and fractions after them).
    static const QRegularExpression seconds(QStringLiteral("[:.,]?s{1,2}(\\.z{1,3})?"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    // Trimming takes off any space left at either end once the seconds are gone.
    return format.trimmed();
}

ReminderRow::ReminderRow(const QString& title, const QString& symbol, const QString& key,
                         int fallback, NotificationPermission& permission, QWidget* parent)
    : QWidget(parent), key_(key), fallback_(fallback), permission_(permission),
      toggle_(new ToggleSwitch), picker_(new QTimeEdit) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(formRow(new FormLabel(title, symbol), toggle_));

    // Hours and minutes in the user's own way of writing a time, never seconds.
    picker_->setDisplayFormat(hoursAndMinutesFormat(locale()));
    picker_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* timeLabel = new FormLabel(QStringLiteral("Time"), QString());
    timeRow_ = formRow(timeLabel, picker_);
    layout->addWidget(timeRow_);

    // The switch only requests; its checked state comes back through refresh() once Settings has
    // changed.
    connect(toggle_, &ToggleSwitch::toggleRequested, this, &ReminderRow::setOn);
    connect(picker_, &QTimeEdit::timeChanged, this, &ReminderRow::setTime);
    // Whoever writes this key, this row or another place, the switch and picker follow it.
    connect(&Settings::shared(), &Settings::changed, this, [this](const QString& changed) {
        if (changed == key_) refresh();
    });
    Palette::follow(this, [this] { update(); });
    refresh();
}

int ReminderRow::minutes() const {
    return int(Settings::shared().intValue(key_));
}

void ReminderRow::setOn(bool on) {
    if (!on) {
        // -1 stands for off; the changed signal then hides the time row through refresh().
        Settings::shared().setValue(key_, -1);
        return;
    }
    // Nothing is written until the answer: the switch stays off while the question waits.
    permission_.request(this, [this](bool granted) {
        // Once granted, the reminder starts at `fallback_` minutes, not at whatever the hidden
        // picker last held.
        if (granted)
            Settings::shared().setValue(key_, fallback_);
        else
            showDenied();
    });
}

QTime ReminderRow::time() const {
    // Off maps to midnight so the picker still gets a valid time: -1 gives 00:00.
    return timeOfMinutes(std::max(minutes(), 0));
}

void ReminderRow::setTime(const QTime& time) {
    if (minutes() < 0 || !time.isValid()) return; // the picker is only shown while on
    // minutesOf keeps hours and minutes only, so picked seconds are dropped.
    Settings::shared().setValue(key_, minutesOf(time));
}

void ReminderRow::refresh() {
    const bool on = minutes() >= 0;
    toggle_->setChecked(on);
    timeRow_->setVisible(on);
    // Setting the picker only when it differs, with its signals blocked, keeps setTime from
    // writing the same minutes back into Settings and starting another round of changed.
    if (on && picker_->time() != time()) {
        const QSignalBlocker quiet(picker_);
        picker_->setTime(time());
    }
    // Repaints so the hairline follows the time row being shown or hidden.
    update();
}

void ReminderRow::showDenied() {
    // While `denied_` still points at an alert, a further refusal opens no second one.
    if (denied_) return;
    denied_ =
        makeAlert(window(), QStringLiteral("Notifications are off"),
                  QStringLiteral("Turn on notifications for Quillet in your system settings."));
    denied_->open();
}

void ReminderRow::paintEvent(QPaintEvent*) {
    if (timeRow_->isHidden()) return;
    // The hairline between the switch and the time, as between the card's own rows.
    QPainter p(this);
    p.setPen(QPen(Palette::hairline(), 1));
    // The line starts where the titles start, past the row padding, icon and gap.
    const int left = form::rowPadding + form::iconSize + form::iconGap;
    // One pixel above the time row's top, in this widget's coordinates since the time row sits in
    // this widget's layout.
    const int y = timeRow_->geometry().top() - 1;
    p.drawLine(left, y, width() - 1, y);
}

} // namespace quillet
