/*
 * Mixes colours in OKLab. sRGB is linearised, taken through the OKLab matrices and cube roots,
 * interpolated linearly, and brought back by the inverse steps. priorityTintAt maps priorities 1
 * to 10 onto that mix, from the secondary ink to the accent, so each priority step covers the same
 * distance in OKLab.
 */
#include "look/priority_tint.h"
#include "look/palette.h"
#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// The sRGB transfer curve. abs and copysign mirror negative inputs, where pow with a fractional
// exponent would give NaN.
double toLinear(double c) {
    const double m = std::abs(c);
    const double v = m <= 0.04045 ? m / 12.92 : std::pow((m + 0.055) / 1.055, 2.4);
    return std::copysign(v, c);
}

// The inverse of toLinear with the same mirroring, so the negative channels an out-of-gamut mix
// gives in fromOkLab stay finite until the clip.
double toGamma(double c) {
    const double m = std::abs(c);
    const double v = m <= 0.0031308 ? 12.92 * m : 1.055 * std::pow(m, 1 / 2.4) - 0.055;
    return std::copysign(v, c);
}

} // namespace

OkLab toOkLab(const QColor& color) {
    const QColor rgb = color.toRgb();
    const double r = toLinear(rgb.redF());
    const double g = toLinear(rgb.greenF());
    const double b = toLinear(rgb.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s, rgb.alphaF()};
}

QColor fromOkLab(const OkLab& lab) {
    const double l_ = lab.L + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
    const double m_ = lab.L - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
    const double s_ = lab.L - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
    // Cubing undoes the cube roots taken in toOkLab.
    const double l = l_ * l_ * l_;
    const double m = m_ * m_ * m_;
    const double s = s_ * s_ * s_;
    const double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double b = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    // Each channel is clipped on its own, after the gamma curve.
    auto clip = [](double c) { return float(std::clamp(toGamma(c), 0.0, 1.0)); };
    return QColor::fromRgbF(clip(r), clip(g), clip(b), float(std::clamp(lab.alpha, 0.0, 1.0)));
}

QColor mixPerceptual(const QColor& from, const QColor& to, double by) {
    const OkLab a = toOkLab(from);
    const OkLab b = toOkLab(to);
    return fromOkLab({a.L + (b.L - a.L) * by, a.a + (b.a - a.a) * by, a.b + (b.b - a.b) * by,
                      a.alpha + (b.alpha - a.alpha) * by});
}

QColor priorityTint(qint64 priority) {
    return priorityTintAt(double(priority));
}

QColor priorityTintAt(double priority) {
    // Priority 1 gives a fraction of 0 (the ink), 10 gives 1 (the accent), and 5.5 gives 0.5.
    // Priorities outside 1 to 10 extrapolate and are then clipped to sRGB.
    return mixPerceptual(Palette::inkSecondary(), Palette::accent(), (priority - 1) / 9.0);
}

} // namespace quillet
