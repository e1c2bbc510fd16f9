#pragma once

namespace quillet {

// Makes each dock tile a named button for assistive technology (with its badge as the value and
// a press action), once per program run.
void installDockAccessibility();

} // namespace quillet
