/*
 * Draws a thin rounded track in the hairline colour with an accent fill whose width follows
 * shown_. shown_ is the displayed value, which setValue either sets at once or animates toward
 * target_. Each animation starts from wherever shown_ is now, so a new value set mid-animation
 * carries on from the current width.
 */
#include "look/progress_line.h"
#include "look/palette.h"
#include "look/smooth_spring.h"
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace quillet {

ProgressLine::ProgressLine(QWidget* parent)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    animation_->setDuration(smoothSpringDuration);
    animation_->setEasingCurve(smoothSpringCurve());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        update();
    });
    Palette::follow(this, [this] { update(); });
}

void ProgressLine::setValue(double value, bool animated) {
    value = std::clamp(value, 0.0, 1.0);
    // Compared with the target rather than the shown value, so a repeat of the same value during
    // an animation doesn't restart it.
    if (value == target_) return;
    target_ = value;
    // Stopped on both paths, so a running animation can't overwrite a value set without animation.
    animation_->stop();
    if (!animated) {
        shown_ = value;
        update();
        return;
    }
    animation_->setStartValue(shown_);
    animation_->setEndValue(value);
    animation_->start();
}

void ProgressLine::setShown(bool shown) {
    if (shown == shownBar_) return;
    shownBar_ = shown;
    update();
}

void ProgressLine::paintEvent(QPaintEvent*) {
    // A hidden line keeps its fixed height in the layout; only the painting is skipped.
    if (!shownBar_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(0, (height() - thickness) / 2.0, width(), thickness);
    const qreal radius = thickness / 2.0;
    p.setBrush(Palette::hairline());
    p.drawRoundedRect(track, radius, radius);
    if (shown_ <= 0) return;
    QRectF fill = track;
    // At least as wide as the track is high, so a tiny value draws a round dot rather than a
    // sliver.
    fill.setWidth(std::max(track.height(), track.width() * shown_));
    p.setBrush(Palette::accent());
    p.drawRoundedRect(fill, radius, radius);
}

} // namespace quillet
