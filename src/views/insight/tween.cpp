/*
 * Moves a vector of numbers by running a 0-to-1 QVariantAnimation on the spring easing curve. Each
 * frame, step blends from_ toward to_ by the eased value into now_ and passes it to apply_.
 */
#include "views/insight/tween.h"
#include "look/smooth_spring.h"
#include <QVariantAnimation>

namespace quillet {

Tween::Tween(Apply apply, QObject* parent)
    : QObject(parent), apply_(std::move(apply)), animation_(new QVariantAnimation(this)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(smoothSpringCurve());
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& t) { step(t.toDouble()); });
}

bool Tween::isMoving() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void Tween::moveTo(const std::vector<double>& targets, int duration) {
    // A repeated target is ignored while already heading there or already there, so the motion
    // does not restart.
    if (targets == to_ && (isMoving() || now_ == to_)) return;
    animation_->stop();
    to_ = targets;
    // step indexes all three vectors in parallel, so sizes that differ jump instead. The first
    // call, with now_ empty, therefore jumps.
    if (now_.size() != to_.size() || duration <= 0) {
        now_ = to_;
        apply_(now_);
        return;
    }
    from_ = now_;
    animation_->setDuration(duration);
    animation_->start();
}

void Tween::step(double t) {
    for (size_t i = 0; i < now_.size(); ++i)
        now_[i] = from_[i] + (to_[i] - from_[i]) * t;
    apply_(now_);
}

} // namespace quillet
