#pragma once
#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace quillet {

// The small symbols of the daily views, drawn as paths so they follow any colour and size.
enum class DailyGlyph { flame, plus, trash, list };

// Draws the glyph filling `box` (kept square, centred) in `colour`.
void drawDailyGlyph(QPainter& p, DailyGlyph glyph, const QRectF& box, const QColor& colour);
// The glyph as an icon of `size` pixels in `colour`, for buttons and menu items.
QIcon dailyGlyphIcon(DailyGlyph glyph, int size, const QColor& colour);

} // namespace quillet
