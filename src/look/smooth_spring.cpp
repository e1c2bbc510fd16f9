#include "look/smooth_spring.h"
#include <cmath>
#include <numbers>

namespace quillet {

namespace {
// A critically damped spring released from rest: 1 − (1 + ωt)·e^(−ωt), ω = 2π / response.
qreal criticallyDamped(qreal progress) {
    constexpr double response = 0.5;
    constexpr double omega = 2 * std::numbers::pi / response;
    const double t = progress * smoothSpringDuration / 1000.0;
    if (progress >= 1) return 1;
    return 1 - (1 + omega * t) * std::exp(-omega * t);
}
} // namespace

QEasingCurve smoothSpringCurve() {
    QEasingCurve curve;
    curve.setCustomType(criticallyDamped);
    return curve;
}

} // namespace quillet
