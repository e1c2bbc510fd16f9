/*
 * Lays out a week navigation row: a left chevron, a centred headline title over a footnote date
 * range, and a right chevron. The chevrons call the move callback with -1 or +1. set() fills both
 * texts, formatting the range with weekRangeText, and enables each chevron as the caller allows.
 * The label colours are reapplied from the palette on each change.
 */
#include "views/insight/week_switcher.h"
#include "look/palette.h"
#include "look/text_style.h"
#include "presentation/overview_figures.h"
#include "views/insight/chevron_button.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {
constexpr int rowPadding = 4;
constexpr int titleSpacing = 2;
} // namespace

WeekSwitcher::WeekSwitcher(std::function<void(int)> move, QWidget* parent)
    : QWidget(parent), move_(std::move(move)),
      previous_(new ChevronButton(ChevronButton::Direction::left, QStringLiteral("Previous week"))),
      next_(new ChevronButton(ChevronButton::Direction::right, QStringLiteral("Next week"))),
      title_(new QLabel), range_(new QLabel) {
    for (QLabel* label : {title_, range_}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
    }
    title_->setFont(textFont(TextStyle::headline));
    range_->setFont(textFont(TextStyle::footnote));

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(titleSpacing);
    texts->addWidget(title_);
    texts->addWidget(range_);

    auto* row = new QHBoxLayout(this);
    // Vertical padding only, so the chevrons sit at the row's left and right edges.
    row->setContentsMargins(0, rowPadding, 0, rowPadding);
    row->addWidget(previous_, 0, Qt::AlignVCenter);
    // Matching stretches on both sides hold the title and range block in the middle between the
    // two chevrons.
    row->addStretch(1);
    row->addLayout(texts);
    row->addStretch(1);
    row->addWidget(next_, 0, Qt::AlignVCenter);

    // move_ is called without a check, so the constructor needs a non-empty callback.
    connect(previous_, &QAbstractButton::clicked, this, [this] { move_(-1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { move_(+1); });
    Palette::follow(this, [this] {
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::ink().name()));
        range_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::inkSecondary().name()));
    });
}

void WeekSwitcher::set(const QString& title, const DateInterval& range, bool canGoBack,
                       bool canGoForward) {
    title_->setText(title);
    range_->setText(weekRangeText(range));
    // A disabled chevron emits no clicks, so move_ is never asked to go past an end the caller
    // forbade.
    previous_->setEnabled(canGoBack);
    next_->setEnabled(canGoForward);
}

QString WeekSwitcher::title() const {
    return title_->text();
}

QString WeekSwitcher::rangeText() const {
    return range_->text();
}

} // namespace quillet
