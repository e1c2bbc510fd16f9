#include "look/spring_value.h"
#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>
#include <numbers>

namespace quillet {

namespace {
constexpr double settledWithin = 1e-3;

bool onScreen(const QWidget* widget) {
    return widget->isVisible() && !widget->window()->isMinimized();
}
} // namespace

double springStep(double response, double damping, double seconds) {
    const double omega = 2 * std::numbers::pi / response;
    if (damping >= 1) return 1 - (1 + omega * seconds) * std::exp(-omega * seconds);
    const double decay = damping * omega;
    const double wobble = omega * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-decay * seconds) *
                   (std::cos(wobble * seconds) + decay / wobble * std::sin(wobble * seconds));
}

int springSettleMs(double response, double damping) {
    // The envelope of the distance left bounds it from above.
    const double omega = 2 * std::numbers::pi / response;
    const double decay = std::min(damping, 1.0) * omega;
    const double scale = damping >= 1 ? 0 : 1 + decay / (omega * std::sqrt(1 - damping * damping));
    for (int ms = 1;; ++ms) {
        const double t = ms / 1000.0;
        const double left = std::exp(-decay * t) * (damping >= 1 ? 1 + omega * t : scale);
        if (left < settledWithin) return ms;
    }
}

SpringValue::SpringValue(QWidget* owner, double response, double damping, double value)
    : QObject(owner), owner_(owner), response_(response), damping_(damping), to_(value),
      value_(value), animation_(new QVariantAnimation(this)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(springSettleMs(response, damping));
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The animation runs the clock; the spring gives the way along.
        const double seconds = v.toDouble() * animation_->duration() / 1000.0;
        set(from_ + (to_ - from_) * springStep(response_, damping_, seconds));
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { set(to_); });
    owner->installEventFilter(this);
}

bool SpringValue::isMoving() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void SpringValue::moveTo(double target) {
    if (target == to_) return;
    if (!onScreen(owner_)) {
        jumpTo(target);
        return;
    }
    animation_->stop();
    from_ = value_;
    to_ = target;
    // The window may have changed since the owner was made (laid out into a panel).
    owner_->window()->installEventFilter(this);
    animation_->start();
}

void SpringValue::jumpTo(double value) {
    animation_->stop();
    to_ = value;
    set(value);
}

void SpringValue::set(double value) {
    if (value == value_) return;
    value_ = value;
    emit valueChanged(value_);
}

bool SpringValue::eventFilter(QObject* watched, QEvent* event) {
    // Nothing moves off screen: a hidden or minimised owner shows where the value is going.
    const bool offScreen =
        event->type() == QEvent::Hide ||
        (event->type() == QEvent::WindowStateChange && owner_->window()->isMinimized());
    if (offScreen && isMoving() && (watched == owner_ || watched == owner_->window())) jumpTo(to_);
    return false;
}

} // namespace quillet
