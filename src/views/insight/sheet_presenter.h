#pragma once
#include <QSize>

class QWidget;

namespace quillet {

// Shows `sheet` over the window of `from`, centred, at `size`.
void presentSheet(QWidget* from, QWidget* sheet, QSize size);
// Closes a sheet shown by presentSheet; it is deleted.
void dismissSheet(QWidget* sheet);

} // namespace quillet
