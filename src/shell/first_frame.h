#pragma once
#include <functional>

class QWidget;

namespace quillet {

// Runs `job` once, just after the top-level `window` has drawn its first frame: on the event-loop
// turn after its first expose (the next turn when it is on screen already). Never when the window
// goes away first.
void afterFirstFrame(QWidget* window, std::function<void()> job);

} // namespace quillet
