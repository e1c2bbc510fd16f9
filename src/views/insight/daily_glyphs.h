#pragma once
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace quillet {

// The small symbols of the daily views, drawn as paths so they follow any colour and size.
enum class DailyGlyph { flame, plus, trash, list };

// The size of a glyph beside a button's or a menu item's text.
inline constexpr int buttonGlyphSize = 14;

// Draws the glyph filling `box` (kept square, centred) in `colour`.
void drawDailyGlyph(QPainter& p, DailyGlyph glyph, const QRectF& box, const QColor& colour);
// The glyph as an icon of `size` pixels in `colour`, for buttons and menu items.
QIcon dailyGlyphIcon(DailyGlyph glyph, int size, const QColor& colour);

} // namespace quillet
