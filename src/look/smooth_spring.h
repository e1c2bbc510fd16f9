#pragma once
#include <QEasingCurve>

namespace quillet {

// The program's smooth spring (response 0.5 s, critically damped) as an easing curve over
// smoothSpringDuration; by then the motion has settled to well under a percent.
inline constexpr int smoothSpringDuration = 600;
QEasingCurve smoothSpringCurve();

} // namespace quillet
