#pragma once
#include <QColor>

class QPainter;
class QRectF;

namespace quillet {

// The ring that shows where the keyboard focus is, for controls that draw themselves: two
// points of the accent colour just inside `rect`.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius);
// The ring's colour over a control filled with the accent colour (for style sheets).
QColor focusOnAccent();

} // namespace quillet
