/*
 * Shows "Completed", a large percentage and a count line, with a Ring to the right. A single Tween
 * carries one value, the progress. At each step it sets both the percentage text, through
 * percentText, and the ring, so the two move together. set() changes the count text at once and
 * starts the move, and text colours follow the palette.
 */
#include "views/insight/completion_card.h"
#include "look/accessible_hiding.h"
#include "look/palette.h"
#include "look/text_style.h"
#include "presentation/locale_text.h"
#include "presentation/overview_figures.h"
#include "views/insight/ring.h"
#include "views/insight/tween.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {
constexpr int percentPixelSize = 52;
constexpr int textSpacing = 6;
} // namespace

CompletionCard::CompletionCard(QWidget* parent)
    : QWidget(parent), percent_(new QLabel), count_(new QLabel), ring_(new Ring),
      tween_(new Tween(
          [this](const std::vector<double>& v) {
              // The Tween holds one value here, so v[0] is the progress drawn now.
              percent_->setText(percentText(v[0]));
              ring_->setProgress(v[0]);
          },
          this)) {
    auto* completed = new QLabel(QStringLiteral("Completed"));
    for (QLabel* label : {completed, percent_, count_})
        label->setTextFormat(Qt::PlainText);
    completed->setFont(textFont(TextStyle::subheadline));
    count_->setFont(textFont(TextStyle::subheadline));
    QFont big = percent_->font();
    big.setPixelSize(percentPixelSize);
    big.setWeight(QFont::DemiBold);
    percent_->setFont(big);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(textSpacing);
    texts->addWidget(completed);
    texts->addWidget(percent_);
    texts->addWidget(count_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(texts);
    row->addStretch(1);
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    // The ring is left out of accessibility so the progress is read once, from the percentage.
    hideFromAccessibility(ring_); // the percentage beside it says the same

    Palette::follow(this, [this, completed] {
        const QString secondary = QStringLiteral("color: %1;").arg(Palette::inkSecondary().name());
        completed->setStyleSheet(secondary);
        count_->setStyleSheet(secondary);
        percent_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::ink().name()));
    });
    // Gives the tween its one value, 0, before any set(). drawnProgress() and targetProgress()
    // read front() of its vectors.
    tween_->moveTo({0.0}, 0);
}

void CompletionCard::set(double progress, const QString& count, int duration) {
    count_->setText(count);
    // The count is shown immediately while the percentage and the ring catch up over duration ms.
    tween_->moveTo({progress}, duration);
}

QString CompletionCard::percent() const {
    return percent_->text();
}

QString CompletionCard::count() const {
    return count_->text();
}

double CompletionCard::drawnProgress() const {
    return tween_->values().front();
}

double CompletionCard::targetProgress() const {
    return tween_->targets().front();
}

} // namespace quillet
