#include "look/spring_value.h"
#include "look/spring_motion.h"
#include <QEvent>
#include <QWidget>

namespace quillet {

namespace {
bool onScreen(const QWidget* widget) {
    return widget->isVisible() && !widget->window()->isMinimized();
}
} // namespace

SpringValue::SpringValue(QWidget* owner, double response, double damping, double value)
    : QObject(owner), owner_(owner), motion_(new SpringMotion(response, damping, value, this)) {
    connect(motion_, &SpringMotion::valueChanged, this, &SpringValue::valueChanged);
    owner->installEventFilter(this);
}

double SpringValue::value() const {
    return motion_->value();
}

double SpringValue::target() const {
    return motion_->target();
}

bool SpringValue::isMoving() const {
    return motion_->isMoving();
}

void SpringValue::moveTo(double target) {
    const bool animated = onScreen(owner_);
    // The window may have changed since the owner was made (laid out into a panel).
    if (animated) owner_->window()->installEventFilter(this);
    motion_->moveTo(target, animated);
}

void SpringValue::jumpTo(double value) {
    motion_->moveTo(value, false);
}

bool SpringValue::eventFilter(QObject* watched, QEvent* event) {
    // Nothing moves off screen: a hidden or minimised owner shows where the value is going.
    const bool offScreen =
        event->type() == QEvent::Hide ||
        (event->type() == QEvent::WindowStateChange && owner_->window()->isMinimized());
    if (offScreen && isMoving() && (watched == owner_ || watched == owner_->window()))
        motion_->finish();
    return false;
}

} // namespace quillet
