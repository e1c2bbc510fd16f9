#pragma once
#include <QWidget>
#include <array>

class QAbstractButton;

namespace quillet {

// The calendar weekdays (1 Sunday … 7 Saturday) in the week order of a week that starts on
// `firstDay`: Sunday first where the week starts on Sunday, Monday first where on Monday.
std::array<int, 7> chipWeekdays(Qt::DayOfWeek firstDay);
// The weekday set after a click on the chip of `weekday`: its bit flips, except that the only
// day left stays on (a daily always repeats on at least one day).
qint64 toggledWeekdays(qint64 weekdays, int weekday);

// Seven round toggles, one per weekday in the locale's week order, sharing the row's width.
// Each chip keeps the bit of its own calendar weekday whatever its place.
class WeekdayChips : public QWidget {
    Q_OBJECT
public:
    explicit WeekdayChips(QWidget* parent = nullptr);

    qint64 weekdays() const { return weekdays_; }
    // Shows a weekday set (no signal).
    void setWeekdays(qint64 weekdays);
    // The chip of a calendar weekday 1 … 7.
    QAbstractButton* chip(int weekday) const;
    // The chips left to right.
    std::array<QAbstractButton*, 7> chips() const { return chips_; }

signals:
    // After a click changed the set.
    void weekdaysChanged(qint64 weekdays);

private:
    void clicked(int weekday);

    qint64 weekdays_ = 0;
    std::array<QAbstractButton*, 7> chips_{};
};

} // namespace quillet
