/*
 * Lays out one Daily row from a check circle, a title clamped to two lines and a streak label, and
 * registers the row's class for the list's accessibility. refresh is where title, done state and
 * streak are applied: it strikes the title through when done, hides the label at a streak of 0 and
 * rebuilds the accessible texts. done_ and streak_ keep the last refreshed values for the getters
 * and applyColors.
 */
#include "views/insight/daily_row.h"
#include "look/clamped_text.h"
#include "look/accessible_list.h"
#include "look/palette.h"
#include "views/insight/streak_label.h"
#include "views/plan/check_circle.h"
#include <QHBoxLayout>

namespace quillet {

namespace {
constexpr qreal circleSize = 18;
constexpr int rowSpacing = 12;
constexpr int titlePixels = 14;
constexpr int titleLines = 2;
constexpr int padV = 7;
constexpr int padH = 6;
} // namespace

DailyRow::DailyRow(DailyPtr daily, bool done, qint64 streak, std::function<void()> onToggle,
                   QWidget* parent)
    : QWidget(parent), daily_(std::move(daily)), done_(done), streak_(streak),
      check_(new CheckCircle(done, circleSize, std::move(onToggle))),
      title_(new ClampedText(titleLines)), streakLabel_(new StreakLabel(streak)) {
    registerAccessibleRowClass(staticMetaObject.className());
    renewAccessibleInterface(this);
    QFont font = title_->font();
    font.setPixelSize(titlePixels);
    title_->setFont(font);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padH, padV, padH, padV);
    row->setSpacing(rowSpacing);
    row->addWidget(check_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    row->addWidget(streakLabel_, 0, Qt::AlignVCenter);
    // Applies the title, strike-through, colours and accessible text once, without animation.
    refresh(done, streak, false);
    Palette::follow(this, [this] { applyColors(); });
}

QString DailyRow::title() const {
    return title_->text();
}

StreakLabel* DailyRow::streakLabel() const {
    // The label widget always exists; at a streak of 0 it is only hidden, and callers get null.
    return streak_ > 0 ? streakLabel_ : nullptr;
}

void DailyRow::refresh(bool done, qint64 streak, bool animated) {
    done_ = done;
    streak_ = streak;
    title_->setText(daily_->title());
    check_->setDone(done, animated);
    streakLabel_->setDays(streak);
    streakLabel_->setVisible(streak > 0);
    QFont font = title_->font();
    font.setStrikeOut(done);
    title_->setFont(font);
    setAccessibleName(rowAccessibleName(daily_->title(), done));
    setAccessibleDescription(streak > 0 ? streakLabel_->accessibleName() : QString());
    applyColors();
}

void DailyRow::applyColors() {
    // Reads done_, so a palette change reuses the last refreshed state.
    title_->setColor(done_ ? Palette::inkSecondary() : Palette::ink());
}

} // namespace quillet
