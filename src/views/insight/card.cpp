#include "views/insight/card.h"
#include "look/palette.h"
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillet {

namespace {
// Black at 4 %, blurred over 12 points, 4 points down.
constexpr qreal shadowOpacity = 0.04;
constexpr int shadowRadius = 12;
constexpr int shadowOffsetY = 4;
constexpr int shadowLayers = 6;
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

void Card::paintShadows(QWidget* host) {
    QPainter painter(host);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Stacked, widening translucent layers stand in for the blur: the middle gets them all.
    QColor layer(Qt::black);
    layer.setAlphaF(shadowOpacity / shadowLayers);
    painter.setBrush(layer);
    for (Card* card : host->findChildren<Card*>()) {
        if (!card->isVisible()) continue;
        const QRectF base(card->mapTo(host, QPoint(0, shadowOffsetY)), card->size());
        for (int i = 1; i <= shadowLayers; ++i) {
            const qreal grow = qreal(shadowRadius) * i / shadowLayers / 2;
            painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), cornerRadius + grow,
                                    cornerRadius + grow);
        }
    }
}

} // namespace quillet
