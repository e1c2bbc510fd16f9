#pragma once
#include <QSize>
#include <functional>

class QWidget;

namespace quillet {

// Shows `sheet` as a closable sheet of `size` over the window of `from`, through the window's
// sheet host (made on first use in a window that has none yet); the host takes the sheet.
// `closed` runs once when the sheet goes down, however it was closed.
void presentSheet(QWidget* from, QWidget* sheet, QSize size, std::function<void()> closed);
// Takes a sheet shown by presentSheet down; it is deleted soon after.
void dismissSheet(QWidget* sheet);

} // namespace quillet
