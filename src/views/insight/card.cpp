/*
 * Lays the content into a vertical layout padded by 20 on each side and paints a rounded, bordered
 * rectangle behind it in the card colour. Shadows cannot be drawn from inside the card, so
 * paintShadows() paints them onto the host, in the host's coordinates.
 */
#include "views/insight/card.h"
#include "look/palette.h"
#include "look/soft_shadow.h"
#include <QPainter>
#include <QVBoxLayout>

namespace quillet {

namespace {
// Black at 4 %, blurred over 12 points, 4 points down.
constexpr qreal shadowOpacity = 0.04;
constexpr qreal shadowRadius = 12;
constexpr qreal shadowOffsetY = 4;
constexpr qreal borderWidth = 1;
} // namespace

Card::Card(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content_);
    Palette::follow(this, [this] { update(); });
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the shape.
    const QRectF shape = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                                 -borderWidth / 2);
    painter.setPen(QPen(Palette::hairline(), borderWidth));
    painter.setBrush(Palette::card());
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
}

void Card::paintShadows(QWidget* host, SoftShadow& shadow) {
    QPainter painter(host);
    painter.setRenderHint(QPainter::Antialiasing);
    // findChildren searches recursively, so nested cards get shadows too. Hidden cards are
    // skipped, and each card's position is mapped into host coordinates.
    for (Card* card : host->findChildren<Card*>()) {
        if (!card->isVisible()) continue;
        shadow.draw(painter, QRectF(card->mapTo(host, QPoint()), card->size()), cornerRadius,
                    shadowRadius, QPointF(0, shadowOffsetY), shadowOpacity);
    }
}

} // namespace quillet
