/*
 * A fixed 30 × 30 round button that tracks hovering through enter and leave events and paints a
 * circle and a two-stroke chevron. Focus, hover or press, and the disabled state each change the
 * paint.
 */
#include "views/insight/chevron_button.h"
#include "look/palette.h"
#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {
constexpr qreal chevronHalfHeight = 5;
constexpr qreal chevronDepth = 3;
constexpr qreal chevronWidth = 2;
constexpr qreal disabledOpacity = 0.35;
} // namespace

ChevronButton::ChevronButton(Direction direction, const QString& text, QWidget* parent)
    : QAbstractButton(parent), direction_(direction) {
    setText(text);
    setToolTip(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Keyboard focus only: a mouse click does not take focus, so the accent focus ring shows only
    // after tabbing.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    Palette::follow(this, [this] { update(); });
}

QSize ChevronButton::sizeHint() const {
    return {diameter, diameter};
}

void ChevronButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChevronButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChevronButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dimming the painter fades the circle and the chevron alike.
    if (!isEnabled()) painter.setOpacity(disabledOpacity);
    // Inset by half a pixel so the 1 px outline is not clipped at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Highlighted only while enabled and either hovered or pressed.
    const bool lit = isEnabled() && (hovered_ || isDown());
    painter.setPen(QPen(hasFocus() ? Palette::accent() : Palette::hairline(), 1));
    painter.setBrush(lit ? Palette::fill() : Palette::card());
    painter.drawEllipse(circle);

    const QPointF c = circle.center();
    // The sign of tip flips the shape. For right, the arms start at x − 3, 5 px above and below
    // the centre, and meet at x + 3; for left they are mirrored.
    const qreal tip = direction_ == Direction::left ? -chevronDepth : chevronDepth;
    QPainterPath chevron;
    chevron.moveTo(c.x() - tip, c.y() - chevronHalfHeight);
    chevron.lineTo(c.x() + tip, c.y());
    chevron.lineTo(c.x() - tip, c.y() + chevronHalfHeight);
    painter.setPen(QPen(Palette::ink(), chevronWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
}

} // namespace quillet
