#pragma once

class QColor;
class QWidget;

namespace quillet {

// Brings a widget that has just appeared in as a fade from `color` over `ms` milliseconds
// (critically damped, like fadeIn): a cover of that colour on top of it thins out and goes.
// Over a background of `color` this looks the same as fading the widget itself, but the widget
// draws straight to the window as usual, so its first frame is on screen at once and no frame
// copies it offscreen. The cover takes no input and follows the widget's size.
void unveil(QWidget* widget, const QColor& color, int ms);

} // namespace quillet
