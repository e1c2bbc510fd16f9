#pragma once

class QWidget;

namespace quillet {

// Shows the top-level `window` and sees it through to the screen: while the window system has
// not exposed it, the request to show it is made again, after 1 s, then 2 s, 4 s and so on (at
// most eight times). A window manager that starts at the same moment as the program can drop
// the first request, which would leave the window created but never on screen.
void showOnScreen(QWidget* window);

// Brings the top-level `window` to the user: shown on screen as above, restored from minimised
// (keeping it maximised or full-screen if it was), raised and given the focus.
void bringForward(QWidget* window);

} // namespace quillet
