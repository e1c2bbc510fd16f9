/*
 * Shows the seven weekdays as round chips in the locale's week order and keeps them matched to a
 * weekday bit mask. A click reaches clicked(), which toggles that day's bit with toggledWeekdays.
 * It refuses to clear the last remaining day, re-checks every chip from the mask, and emits
 * weekdaysChanged only when the mask changed. Chips never toggle themselves; their checked state
 * comes only from setWeekdays.
 */
#include "views/insight/weekday_chips.h"
#include "look/palette.h"
#include "look/text_style.h"
#include "model/calendar.h"
#include "model/daily_rules.h"
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>

namespace quillet {

namespace {

constexpr int chipSpacing = 6;
constexpr int chipMinHeight = 44;

// The locale's shortest name of a weekday; a locale without real names (the C locale numbers
// its days) gets the first letter of the short name.
QString chipLabel(const QLocale& locale, Qt::DayOfWeek day) {
    const QString narrow = locale.dayName(day, QLocale::NarrowFormat);
    // An empty narrow name also falls back to the short name's first letter.
    if (!narrow.isEmpty() && !narrow.front().isDigit()) return narrow;
    return locale.dayName(day, QLocale::ShortFormat).left(1);
}

// One weekday: its one-letter name in a filled circle, accent when on.
class WeekdayChip : public QAbstractButton {
public:
    WeekdayChip(int weekday, QWidget* parent) : QAbstractButton(parent) {
        const QLocale locale;
        const Qt::DayOfWeek day = qtDayOfWeek(weekday);
        setText(chipLabel(locale, day));
        setAccessibleName(locale.dayName(day, QLocale::LongFormat));
        setCheckable(true); // read as "selected" by assistive tools; clicks are the owner's
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumHeight(chipMinHeight);
        setFont(textFont(TextStyle::subheadline, QFont::DemiBold));
    }
    QSize sizeHint() const override { return QSize(chipMinHeight, chipMinHeight); }
    // Can shrink to half its preferred width; the circle then uses the smaller side, so a
    // 22-pixel-wide chip draws a 22-pixel circle.
    QSize minimumSizeHint() const override { return QSize(chipMinHeight / 2, chipMinHeight); }

protected:
    // The owner decides what a click does; the button only reports it.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal side = std::min(width(), height());
        // Centres a square of the shorter side: in a 60 by 44 chip the circle is 44 wide and
        // starts at x = 8.
        const QRectF circle(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? Palette::accent() : Palette::fill());
        p.drawEllipse(circle);
        if (hasFocus()) {
            QColor ring = Palette::accent();
            ring.setAlphaF(0.5f);
            p.setPen(QPen(ring, 2));
            p.setBrush(Qt::NoBrush);
            // Inset by one pixel, so the 2-pixel ring stays inside the filled circle.
            p.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
        p.setPen(isChecked() ? QColor(Qt::white) : Palette::ink());
        p.setFont(font());
        p.drawText(circle, Qt::AlignCenter, text());
    }
};

} // namespace

std::array<int, 7> chipWeekdays(Qt::DayOfWeek firstDay) {
    const int first = calendarWeekday(firstDay);
    std::array<int, 7> weekdays{};
    for (int i = 0; i < 7; ++i)
        weekdays[size_t(i)] = (first - 1 + i) % 7 + 1;
    return weekdays;
}

qint64 toggledWeekdays(qint64 weekdays, int weekday) {
    const qint64 bit = weekdayBit(weekday);
    // A mask holding only this day is returned unchanged, so a non-empty mask never becomes empty;
    // any other mask has the bit flipped.
    if ((weekdays & bit) && weekdays == bit) return weekdays;
    return weekdays ^ bit;
}

WeekdayChips::WeekdayChips(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(chipSpacing);
    const auto order = chipWeekdays(QLocale().firstDayOfWeek());
    for (size_t i = 0; i < order.size(); ++i) {
        const int weekday = order[i];
        auto* chip = new WeekdayChip(weekday, this);
        // chip() and setWeekdays find chips by this property, not by their position in chips_.
        chip->setProperty("weekday", weekday);
        connect(chip, &QAbstractButton::clicked, this, [this, weekday] { clicked(weekday); });
        row->addWidget(chip, 1);
        chips_[i] = chip;
    }
    Palette::follow(this, [this] { update(); });
}

QAbstractButton* WeekdayChips::chip(int weekday) const {
    for (QAbstractButton* chip : chips_)
        if (chip->property("weekday").toInt() == weekday) return chip;
    return nullptr;
}

void WeekdayChips::setWeekdays(qint64 weekdays) {
    weekdays_ = weekdays;
    for (QAbstractButton* chip : chips_)
        chip->setChecked(weekdays & weekdayBit(chip->property("weekday").toInt()));
}

void WeekdayChips::clicked(int weekday) {
    const qint64 next = toggledWeekdays(weekdays_, weekday);
    // Equal only when the click would have cleared the one remaining day.
    if (next == weekdays_) {
        setWeekdays(weekdays_); // the button may have flipped its own look
        return;
    }
    setWeekdays(next);
    emit weekdaysChanged(next);
}

} // namespace quillet
