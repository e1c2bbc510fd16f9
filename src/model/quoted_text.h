#pragma once
#include <QString>

namespace quillet {

// How many characters of an outside text a message quotes.
inline constexpr int quotedCharacters = 64;

// `text` in double quotes for a message: at most its first `maxCharacters` characters, then
// "…" inside the quotes; a backslash, a quote and every control, format or line-breaking
// character written as an escape (\n, \t, \r, \xNN, \u{NNNN}), so whatever was passed shows as
// one short plain line.
QString quotedForMessage(const QString& text, int maxCharacters = quotedCharacters);

} // namespace quillet
