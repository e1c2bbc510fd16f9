#include "look/focus_ring.h"
#include "look/palette.h"
#include <QPainter>

namespace quillet {

namespace {
constexpr qreal ringWidth = 2;
constexpr float ringOpacity = 0.7f;
} // namespace

// Draws the focus ring in the accent at 70% opacity, and offers a translucent white for the ring
// over accent-filled controls.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) {
    QColor ring = Palette::accent();
    ring.setAlphaF(ringOpacity);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, ringWidth));
    painter.setBrush(Qt::NoBrush);
    // Moving the rectangle half the pen width inward keeps the whole 2-point stroke inside rect,
    // where a pen centred on the edge would be half clipped.
    const qreal inset = ringWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

QColor focusOnAccent() {
    QColor white(Qt::white);
    white.setAlphaF(0.85f);
    return white;
}

} // namespace quillet
