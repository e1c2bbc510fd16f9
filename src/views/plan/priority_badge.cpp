/*
 * Draws the badge's text in the tint of its priority on a rounded rectangle of the same tint at a
 * tenth of its alpha, all under one opacity. The accessible name carries the priority number;
 * setPriority keeps it in step and asks for new geometry, since the text's width can change.
 */
#include "views/plan/priority_badge.h"
#include "look/palette.h"
#include "look/priority_tint.h"
#include "look/text_style.h"
#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {
constexpr int minWidth = 28;
constexpr int minHeight = 24;
constexpr qreal cornerRadius = 7;
} // namespace

PriorityBadge::PriorityBadge(qint64 priority, QWidget* parent)
    : QWidget(parent), priority_(priority) {
    setAccessibleName(QStringLiteral("Priority ") + QString::number(priority_));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    Palette::follow(this, [this] { update(); });
}

void PriorityBadge::setPriority(qint64 priority) {
    // An unchanged priority returns early, so no relayout or repaint follows.
    if (priority == priority_) return;
    priority_ = priority;
    setAccessibleName(QStringLiteral("Priority ") + QString::number(priority_));
    updateGeometry();
    update();
}

void PriorityBadge::setOpacity(qreal opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

QFont PriorityBadge::numberFont() const {
    return textFont(TextStyle::footnote, QFont::DemiBold);
}

QSize PriorityBadge::sizeHint() const {
    const QFontMetrics fm(numberFont());
    // At least 28 by 24; otherwise 4 pixels on each side: a 30-pixel text gives a width of 38.
    return QSize(std::max(minWidth, fm.horizontalAdvance(text()) + 8),
                 std::max(minHeight, fm.height() + 4));
}

void PriorityBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QColor tint = priorityTint(priority_);
    QColor back = tint;
    // A tenth of the tint's alpha makes the faint back, under the number drawn in the full tint.
    back.setAlphaF(0.1f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    p.fillPath(path, back);
    p.setPen(tint);
    p.setFont(numberFont());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace quillet
