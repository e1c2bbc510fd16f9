#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace quillet {

// Top-left corner for a window frame of `size` centred over the frame `over`, moved inside
// `screen` (the screen's available area) as far as it fits: never off-screen, and at the
// screen's top-left corner when it is larger than the screen.
QPoint centredWithin(const QRect& over, const QSize& size, const QRect& screen);

// Moves the top-level `window` (not yet shown) centred over the top-level `over`, on the screen
// `over` is on.
void placeCentredOver(QWidget* window, const QWidget* over);

} // namespace quillet
