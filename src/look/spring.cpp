#include "look/spring.h"
#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillet {

namespace {
// Integration step: small enough to stay stable for the stiffest springs in use.
constexpr double substep = 0.002;
// Below these the motion is invisible.
constexpr double restDistance = 1e-4;
constexpr double restSpeed = 1e-3;
} // namespace

Spring::Spring(double response, double damping, double value)
    : stiffness_(std::pow(2 * std::numbers::pi / response, 2)),
      friction_(4 * std::numbers::pi * damping / response), value_(value), target_(value) {}

void Spring::reset(double value) {
    value_ = target_ = value;
    velocity_ = 0;
}

void Spring::step(double seconds) {
    while (seconds > 0) {
        const double h = std::min(seconds, substep);
        velocity_ += (-stiffness_ * (value_ - target_) - friction_ * velocity_) * h;
        value_ += velocity_ * h;
        seconds -= h;
    }
}

bool Spring::settled() const {
    return std::abs(value_ - target_) < restDistance && std::abs(velocity_) < restSpeed;
}

} // namespace quillet
