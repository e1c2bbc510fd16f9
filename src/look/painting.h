#pragma once
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace quillet {

// Strokes the border of the rounded rectangle `rect` (corner `radius`) along its inside with a
// line `width` wide, so the line stays within the shape and a 1-point line falls on whole pixels.
void strokeInside(QPainter& p, const QRectF& rect, double radius, const QColor& colour,
                  double width = 1);

// The transform that scales by `scale` about `anchor`: the anchor stays where it is.
QTransform scaledAbout(const QPointF& anchor, double scale);
// Scales what `p` draws next by `scale` about `anchor`.
void scaleAbout(QPainter& p, const QPointF& anchor, double scale);

} // namespace quillet
