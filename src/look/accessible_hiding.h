#pragma once

class QWidget;

namespace quillet {

// Leaves a widget out of what assistive technology is shown: its parent no longer lists it among
// its accessible children. For decorations, and for figures a neighbour already speaks for.
// The parent should be a plain container (its accessible interface a plain widget's).
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace quillet
