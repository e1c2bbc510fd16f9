/*
 * SpringMotion drives a Spring from Qt's animation clock; a duration of −1 keeps it running until
 * it is stopped. Each tick steps the spring by the time since the last tick. finish() snaps the
 * value to the target, stops the animation and emits settled.
 */
#include "look/spring_motion.h"
#include <algorithm>

namespace quillet {

namespace {
// The longest step taken at once: after a stall the motion jumps on rather than swinging wildly.
constexpr int longestStepMs = 50;
} // namespace

SpringMotion::SpringMotion(double response, double damping, double value, QObject* parent)
    : QAbstractAnimation(parent), spring_(response, damping, value) {}

void SpringMotion::moveTo(double target, bool animated) {
    if (!animated) {
        spring_.setTarget(target);
        finish();
        return;
    }
    spring_.setTarget(target);
    if (spring_.settled()) {
        if (isMoving()) finish();
        return;
    }
    if (!isMoving()) {
        // Reset because the animation's current time starts again from 0 on each start.
        steppedTo_ = 0;
        start();
    }
}

void SpringMotion::finish() {
    const bool moved = spring_.value() != spring_.target();
    spring_.reset(spring_.target());
    if (isMoving()) stop();
    if (moved) emit valueChanged(spring_.value());
    emit settled();
}

void SpringMotion::updateCurrentTime(int ms) {
    // Example: after a 200 ms stall, only 50 ms are stepped, so the spring jumps on rather than
    // swinging wide.
    const int elapsed = std::clamp(ms - steppedTo_, 0, longestStepMs);
    steppedTo_ = ms;
    spring_.step(elapsed / 1000.0);
    if (spring_.settled()) {
        finish();
        return;
    }
    emit valueChanged(spring_.value());
}

} // namespace quillet
