/*
 * Paints the completion ring: a full hairline circle, then an accent arc that starts at the top
 * and spans progress_ of the circle's 5760 sixteenths of a degree.
 */
#include "views/insight/ring.h"
#include "look/palette.h"
#include <QPainter>
#include <algorithm>

namespace quillet {

namespace {
constexpr int fullCircle = 360 * 16; // Qt's arc angles are sixteenths of a degree
constexpr int topOfCircle = 90 * 16;
} // namespace

Ring::Ring(QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    Palette::follow(this, [this] { update(); });
}

void Ring::setProgress(double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

void Ring::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The circle is inset by half of the 8 px pen so that the stroke stays inside the 84 px
    // widget.
    const QRectF circle =
        QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setPen(QPen(Palette::hairline(), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    if (progress_ <= 0) return;
    // For 0.25 the span is −1440, a quarter turn from the top to the right-hand side.
    painter.setPen(QPen(Palette::accent(), lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Negative spans run clockwise.
    painter.drawArc(circle, topOfCircle, -qRound(progress_ * fullCircle));
}

} // namespace quillet
