#pragma once
#include <QEasingCurve>

namespace quillet {

// The program's smooth spring (response 0.5 s, critically damped) as an easing curve over
// smoothSpringDuration; by then the motion has settled to well under a percent.
inline constexpr int smoothSpringDuration = 600;
QEasingCurve smoothSpringCurve();

// How far into a motion its first frame is drawn. At the very start everything stands where it
// is drawn already, so a frame of it would answer the key or click that began it with nothing.
inline constexpr int firstFrameMs = 16;

} // namespace quillet
