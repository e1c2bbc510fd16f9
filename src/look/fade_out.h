#pragma once

class QWidget;

namespace quillet {

// Fades a widget out over `ms` milliseconds and then deletes it. It takes no pointer or
// keyboard input from the start (the focus leaves it at once), so whatever replaces it is
// usable right away; only its drawing lingers.
void fadeOutAndDelete(QWidget* widget, int ms);

} // namespace quillet
