/*
 * Paints a key legend: a rounded key cap holding the keys in demibold, then the caption after a
 * fixed gap, both at 11 pixels. keyCapRect and sizeHint size the cap the same way, padding the
 * keys' width and keeping at least 18 by 17 pixels, so the painted cap matches the reported size.
 * The widget repaints when the appearance changes.
 */
#include "look/hint.h"
#include "look/painting.h"
#include "look/palette.h"
#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {
constexpr int capPadding = 5;
constexpr int capMinWidth = 18;
constexpr int capMinHeight = 17;
constexpr int spacing = 5;
constexpr double capRadius = 4;
} // namespace

Hint::Hint(const QString& keys, const QString& text, QWidget* parent)
    : QWidget(parent), keys_(keys), text_(text) {
    setAccessibleName(keys + QLatin1Char(' ') + text);
    Palette::follow(this, [this] { update(); });
}

QFont Hint::capFont() const {
    QFont f = font();
    f.setPixelSize(11); // 10.5 pt rounded up to whole pixels
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont Hint::captionFont() const {
    QFont f = font();
    f.setPixelSize(11);
    return f;
}

QRect Hint::keyCapRect() const {
    const QFontMetrics fm(capFont());
    const int w = std::max(capMinWidth, fm.horizontalAdvance(keys_) + 2 * capPadding);
    const int h = std::max(capMinHeight, fm.height());
    // The cap is centred vertically: with a widget height of 24 and a cap height of 17, it starts
    // at y 3.
    return QRect(0, (height() - h) / 2, w, h);
}

QSize Hint::sizeHint() const {
    const QFontMetrics cap(capFont());
    const QFontMetrics caption(captionFont());
    const int capW = std::max(capMinWidth, cap.horizontalAdvance(keys_) + 2 * capPadding);
    // The tallest of both fonts and the minimum cap height, so neither text is clipped.
    const int h = std::max({capMinHeight, cap.height(), caption.height()});
    return QSize(capW + spacing + caption.horizontalAdvance(text_), h);
}

void Hint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect cap = keyCapRect();
    QPainterPath path;
    path.addRoundedRect(QRectF(cap), capRadius, capRadius);
    p.fillPath(path, Palette::card());
    strokeInside(p, QRectF(cap), capRadius, Palette::hairline());
    p.setPen(Palette::inkSecondary());
    p.setFont(capFont());
    p.drawText(cap, Qt::AlignCenter, keys_);
    p.setFont(captionFont());
    // The caption starts one pixel past cap.right(), because QRect::right() is left + width − 1,
    // and then the spacing is added.
    const QRect caption(cap.right() + 1 + spacing, 0, width() - cap.width() - spacing, height());
    p.drawText(caption, Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace quillet
