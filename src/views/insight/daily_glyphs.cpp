/*
 * Draws the daily views' small symbols as vector shapes on a 24-unit grid. drawDailyGlyph fits a
 * centred square of the box's shorter side, scales the grid into it and hands off to one fill or
 * stroke routine for each glyph. dailyGlyphIcon paints through it into 1× and 2× pixmaps and
 * bundles them as one icon.
 */
#include "views/insight/daily_glyphs.h"
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quillet {

namespace {

// Each glyph is drawn on a 24 × 24 grid, then scaled into its box.
constexpr qreal grid = 24;

// A filled outline that starts and ends at the tip (12, 2), with a rounded base at y 22 and an
// inner notch near (10.8, 12.5).
QPainterPath flamePath() {
    QPainterPath path(QPointF(12, 2));
    path.cubicTo(QPointF(13, 6.5), QPointF(19, 9), QPointF(19, 15));
    path.cubicTo(QPointF(19, 19.2), QPointF(15.9, 22), QPointF(12, 22));
    path.cubicTo(QPointF(8.1, 22), QPointF(5, 19.2), QPointF(5, 15));
    path.cubicTo(QPointF(5, 11.5), QPointF(7, 9.5), QPointF(8.5, 8));
    path.cubicTo(QPointF(8.5, 10.5), QPointF(9.5, 12), QPointF(10.8, 12.5));
    path.cubicTo(QPointF(10, 9), QPointF(11, 5), QPointF(12, 2));
    path.closeSubpath();
    return path;
}

void strokePlus(QPainter& p, const QColor& colour) {
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 4.5), QPointF(12, 19.5));
    p.drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
}

// Pen widths are in grid units, so at 14 pixels this 1.8 stroke comes out about 1.05 pixels wide.
void strokeTrash(QPainter& p, const QColor& colour) {
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    QPainterPath lid(QPointF(9, 6.5));
    lid.lineTo(9, 4);
    lid.lineTo(15, 4);
    lid.lineTo(15, 6.5);
    p.drawPath(lid);
    QPainterPath can(QPointF(6, 6.5));
    can.lineTo(7, 20);
    can.lineTo(17, 20);
    can.lineTo(18, 6.5);
    p.drawPath(can);
    p.drawLine(QPointF(10.3, 10), QPointF(10.3, 16.5));
    p.drawLine(QPointF(13.7, 10), QPointF(13.7, 16.5));
}

void strokeList(QPainter& p, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (qreal y : {6.0, 12.0, 18.0})
        p.drawEllipse(QPointF(5, y), 1.6, 1.6);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    for (qreal y : {6.0, 12.0, 18.0})
        p.drawLine(QPointF(9.5, y), QPointF(20, y));
}

} // namespace

// Example: a 40 × 20 box gives a side of 20, so the grid origin moves to (10, 0) and each grid
// unit becomes 20 / 24 ≈ 0.83 pixels. save and restore leave the caller's pen, brush and transform
// as they were.
void drawDailyGlyph(QPainter& p, DailyGlyph glyph, const QRectF& box, const QColor& colour) {
    const qreal side = std::min(box.width(), box.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center() - QPointF(side / 2, side / 2));
    p.scale(side / grid, side / grid);
    switch (glyph) {
    case DailyGlyph::flame:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(flamePath());
        break;
    case DailyGlyph::plus:
        strokePlus(p, colour);
        break;
    case DailyGlyph::trash:
        strokeTrash(p, colour);
        break;
    case DailyGlyph::list:
        strokeList(p, colour);
        break;
    }
    p.restore();
}

// For a size of 14 this paints a 14 × 14 and a 28 × 28 pixmap. The device pixel ratio makes both
// cover 14 logical pixels, so the drawing uses the same box, and the icon can pick the sharper one
// on dense screens. The transparent fill comes first because a new pixmap's contents are
// undefined.
QIcon dailyGlyphIcon(DailyGlyph glyph, int size, const QColor& colour) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        drawDailyGlyph(p, glyph, QRectF(0, 0, size, size), colour);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quillet
