#pragma once

class QWidget;

namespace quillet {

// Fades a widget in over `ms` milliseconds (critically damped, so it never overshoots). The
// widget is fully there for input at once; only its drawing catches up.
void fadeIn(QWidget* widget, int ms);

} // namespace quillet
