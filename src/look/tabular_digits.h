#pragma once
#include <QFont>

namespace quillet {

// Whether every digit 0 … 9 of `font` takes the same width.
bool hasTabularDigits(const QFont& font);

// `font` with digits of one width, so a number that changes doesn't jiggle: the font itself
// when its digits already are (most desktop sans fonts), else the same size and weight in the
// first installed sans family whose digits are, and the system's fixed-width font at worst.
// (Qt 6.4 can't ask a font for its tabular figures.)
QFont withTabularDigits(const QFont& font);

} // namespace quillet
