/*
 * Paints a section card: a rounded rectangle filled with the palette background and outlined by a
 * one-pixel hairline, repainted on each palette change.
 */
#include "views/insight/sheet_section.h"
#include "look/palette.h"
#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {
constexpr qreal cornerRadius = 8;
}

SheetSection::SheetSection(QWidget* parent) : QWidget(parent) {
    Palette::follow(this, [this] { update(); });
}

void SheetSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel pen's stroke fully inside the widget rather than
    // clipped at its edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    p.fillPath(path, Palette::background()); // so that fills inside (the chips) stand out
    p.setPen(QPen(Palette::hairline(), 1));
    p.drawPath(path);
}

} // namespace quillet
