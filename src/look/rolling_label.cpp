/*
 * Draws a label's text change as a roll. setText keeps the text before in from_ and runs one
 * animation from 0 to 1 on the smooth spring. While it runs, paintEvent uses rollingParts to split
 * the old and new text into a shared prefix, a changed middle and a shared suffix. The prefix
 * stays put, the outgoing middle rises and fades, the incoming one rises from below, and the
 * suffix slides as the middle's width changes. from_ is cleared when the roll finishes or the
 * label hides; with no roll running, QLabel paints as usual.
 */
#include "look/rolling_label.h"
#include "look/smooth_spring.h"
#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>
#include <algorithm>

namespace quillet {

// For "1 of 5 done" → "2 of 5 done" no leading characters match and the last 10 do, giving prefix
// "", outgoing "1", incoming "2" and suffix " of 5 done".
RollingParts rollingParts(const QString& from, const QString& to) {
    const qsizetype shorter = std::min(from.size(), to.size());
    qsizetype start = 0;
    while (start < shorter && from[start] == to[start])
        ++start;
    qsizetype end = 0;
    // The bound shorter - start keeps the suffix from overlapping the prefix: for "aa" → "aaa",
    // start is 2 and end stays 0, so incoming is "a" and outgoing is empty.
    while (end < shorter - start && from[from.size() - 1 - end] == to[to.size() - 1 - end])
        ++end;
    return {to.left(start), from.mid(start, from.size() - start - end),
            to.mid(start, to.size() - start - end), to.right(end)};
}

RollingLabel::RollingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), roll_(new QVariantAnimation(this)) {
    setTextFormat(Qt::PlainText);
    roll_->setStartValue(0.0);
    roll_->setEndValue(1.0);
    roll_->setDuration(smoothSpringDuration);
    roll_->setEasingCurve(smoothSpringCurve());
    connect(roll_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(roll_, &QVariantAnimation::finished, this, [this] {
        from_.clear();
        update();
    });
}

void RollingLabel::setRollDuration(int ms) {
    roll_->setDuration(ms);
}

bool RollingLabel::onScreen() const {
    return isVisible() && !window()->isMinimized();
}

// QLabel::setText is not virtual, so text set through a QLabel pointer or the QLabel slot skips
// the roll.
void RollingLabel::setText(const QString& text) {
    const QString before = QLabel::text();
    if (text == before) return;
    QLabel::setText(text);
    // Off screen, or from or to an empty text, the new text simply shows and any roll under way
    // ends.
    if (!onScreen() || before.isEmpty() || text.isEmpty()) {
        roll_->stop();
        from_.clear();
        return;
    }
    // QLabel::text() already holds the text that was arriving, so a change mid-roll rolls out from
    // that one; the text that was leaving is dropped.
    from_ = before;
    // Stopping first makes start() begin again at 0 even while a roll runs.
    roll_->stop();
    roll_->start();
}

bool RollingLabel::isRolling() const {
    return roll_->state() == QAbstractAnimation::Running;
}

qreal RollingLabel::rollProgress() const {
    return isRolling() ? roll_->currentValue().toReal() : 1.0;
}

void RollingLabel::hideEvent(QHideEvent* event) {
    // Nothing rolls off screen; the new text is already there. A roll cut short leaves its last
    // frame in the window's picture, which a restored window shows again without drawing
    // anything: the label draws its text anew.
    if (isRolling()) {
        roll_->stop();
        update();
    }
    from_.clear();
    QLabel::hideEvent(event);
}

void RollingLabel::paintEvent(QPaintEvent* event) {
    // Also covers a roll still running while the window is minimised.
    if (!isRolling() || !onScreen()) {
        QLabel::paintEvent(event);
        return;
    }
    const qreal t = rollProgress();
    const RollingParts parts = rollingParts(from_, text());
    const QFontMetricsF metrics(font());
    const QRectF box = contentsRect();
    const qreal height = metrics.height();
    const qreal prefixWidth = metrics.horizontalAdvance(parts.prefix);
    const qreal outWidth = metrics.horizontalAdvance(parts.outgoing);
    const qreal inWidth = metrics.horizontalAdvance(parts.incoming);
    const qreal suffixWidth = metrics.horizontalAdvance(parts.suffix);
    // The line is laid out for a width between the two texts' as the roll goes on, placed as
    // the label's alignment says.
    const qreal width = prefixWidth + outWidth + (inWidth - outWidth) * t + suffixWidth;
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal x = box.left();
    // QRectF right() here comes from an integer rect whose right edge is inclusive, hence the + 1.
    if (align & Qt::AlignRight)
        x = box.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    qreal top = box.top();
    if (align & Qt::AlignBottom)
        top = box.bottom() + 1 - height;
    else if (align & Qt::AlignVCenter || !(align & Qt::AlignTop))
        top = box.top() + (box.height() - height) / 2;
    const qreal baseline = top + metrics.ascent();

    QPainter painter(this);
    painter.setClipRect(box);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(QPointF(x, baseline), parts.prefix);
    const qreal middle = x + prefixWidth;
    painter.setOpacity(1 - t);
    // The outgoing part rises one full line height by t = 1; the incoming part starts one line
    // below and reaches the baseline at t = 1.
    painter.drawText(QPointF(middle, baseline - t * height), parts.outgoing);
    painter.setOpacity(t);
    painter.drawText(QPointF(middle, baseline + (1 - t) * height), parts.incoming);
    painter.setOpacity(1);
    // The suffix follows the middle's interpolated width, so it slides when the two middles differ
    // in width.
    painter.drawText(QPointF(middle + outWidth + (inWidth - outWidth) * t, baseline), parts.suffix);
}

} // namespace quillet
