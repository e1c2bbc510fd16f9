#pragma once
#include <QColor>

namespace quillet {

// A colour in the OKLab perceptual space (with straight alpha).
struct OkLab {
    double L = 0;
    double a = 0;
    double b = 0;
    double alpha = 1;
};

OkLab toOkLab(const QColor& color);
// Back to sRGB; components that fall outside the gamut are clipped.
QColor fromOkLab(const OkLab& lab);
// `from` moved the fraction `by` of the way to `to`, evenly in OKLab. The fraction is not
// clamped: values outside 0 … 1 extrapolate.
QColor mixPerceptual(const QColor& from, const QColor& to, double by);

// The colour of a priority: the secondary ink at 1, the accent at 10, evenly between.
QColor priorityTint(qint64 priority);
// The same rule for a priority between two whole ones, for a tint on its way from one priority's
// to another's: at a whole number it is that priority's tint.
QColor priorityTintAt(double priority);

} // namespace quillet
