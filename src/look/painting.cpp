/*
 * Small painting helpers: an inside stroke for rounded rectangles, and a scale about a fixed
 * point.
 */
#include "look/painting.h"
#include <QPainter>
#include <QPainterPath>

namespace quillet {

void strokeInside(QPainter& p, const QRectF& rect, double radius, const QColor& colour,
                  double width) {
    const double inset = width / 2;
    QPainterPath edge;
    // The inner corner radius shrinks by the inset, clamped at 0, so the line's curve stays
    // parallel to the outer corner.
    edge.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(radius - inset, 0.0),
                        std::max(radius - inset, 0.0));
    p.save();
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);
    p.restore();
}

QTransform scaledAbout(const QPointF& anchor, double scale) {
    QTransform t;
    // Read from right to left: move the anchor to the origin, scale, then move back. With anchor
    // (10,10) and scale 2, the anchor maps to itself and (11,10) maps to (12,10).
    t.translate(anchor.x(), anchor.y()).scale(scale, scale).translate(-anchor.x(), -anchor.y());
    return t;
}

void scaleAbout(QPainter& p, const QPointF& anchor, double scale) {
    // true combines the scale with the painter's current transform instead of replacing it.
    p.setTransform(scaledAbout(anchor, scale), true);
}

} // namespace quillet
