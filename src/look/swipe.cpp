/*
 * swipeEnd() sorts a release by how far it went against the threshold. SwipeSpring holds the
 * translation and emits moved only when it changes. springBack() carries the translation from
 * where it is to the origin over smoothSpringDuration on the smooth spring curve.
 */
#include "look/swipe.h"
#include "look/smooth_spring.h"
#include <QVariantAnimation>

namespace quillet {

SwipeEnd swipeEnd(qreal width) {
    // The threshold is strict: a release of exactly 120 points springs back.
    if (width > swipeThreshold) return SwipeEnd::right;
    if (width < -swipeThreshold) return SwipeEnd::left;
    return SwipeEnd::springBack;
}

SwipeSpring::SwipeSpring(QObject* parent)
    : QObject(parent), animation_(new QVariantAnimation(this)) {
    animation_->setDuration(smoothSpringDuration);
    animation_->setEasingCurve(smoothSpringCurve());
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { set(v.toPointF()); });
    // This sets the origin exactly; set() emits nothing if the last frame already reached it.
    connect(animation_, &QVariantAnimation::finished, this, [this] { set(QPointF()); });
}

bool SwipeSpring::isSpringing() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void SwipeSpring::set(const QPointF& translation) {
    if (translation == translation_) return;
    translation_ = translation;
    emit moved(translation_);
}

void SwipeSpring::follow(const QPointF& translation) {
    animation_->stop();
    set(translation);
}

void SwipeSpring::springBack() {
    animation_->stop();
    // Already at rest, no animation starts, so no timer runs.
    if (translation_.isNull()) return;
    animation_->setStartValue(translation_);
    animation_->setEndValue(QPointF());
    animation_->start();
}

void SwipeSpring::rest() {
    animation_->stop();
    set(QPointF());
}

} // namespace quillet
