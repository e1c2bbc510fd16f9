/*
 * Implements the round check button. It sizes itself to the diameter, counts hits and hover only
 * inside the circle, and paints ring, fill and checkmark from done_, hovering_ and reveal_. A
 * click runs action_. The owner then calls setDone to change what is shown, optionally animating
 * reveal_ from 0 to 1. paintEvent reads reveal_ as a fill growing in when done, or fading out when
 * not.
 */
#include "views/plan/check_circle.h"
#include "look/palette.h"
#include "look/smooth_spring.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace quillet {

namespace {
constexpr qreal ringWidth = 1.5;
constexpr int revealMs = 220;

QString accessibleLabel(bool done) {
    return done ? QStringLiteral("Mark not done") : QStringLiteral("Mark done");
}
} // namespace

CheckCircle::CheckCircle(bool done, qreal size, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), done_(done), size_(size), action_(std::move(action)) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true); // hovering follows the circle, not the square around it
    // WA_Hover together with mouse tracking lets mouseMoveEvent see moves while no button is held.
    setAttribute(Qt::WA_Hover);
    // Fixed to the diameter rounded up; for example, 19.5 gives a 20 × 20 widget.
    setFixedSize(sizeHint());
    setAccessibleName(accessibleLabel(done_));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    Palette::follow(this, [this] { update(); });
}

QSize CheckCircle::sizeHint() const {
    const int side = int(std::ceil(size_));
    return QSize(side, side);
}

bool CheckCircle::insideCircle(const QPointF& pos) const {
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF d = pos - centre;
    const qreal r = size_ / 2.0;
    // Compares squared distances, so no square root is needed. For example, with size 20 the pixel
    // at (0,0) tests the point (0.5,0.5): 9.5² + 9.5² = 180.5 > 100, so it misses.
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

bool CheckCircle::hitButton(const QPoint& pos) const {
    // The pixel's centre decides, so a click in the square's corner misses.
    return insideCircle(QPointF(pos) + QPointF(0.5, 0.5));
}

void CheckCircle::setHovering(bool hovering) {
    // Repaints only on a change, since every mouse move calls this.
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    update();
}

void CheckCircle::mouseMoveEvent(QMouseEvent* event) {
    setHovering(insideCircle(event->position()));
    QAbstractButton::mouseMoveEvent(event);
}

void CheckCircle::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void CheckCircle::setDone(bool done, bool animated) {
    // A call with the state already shown does nothing, so a running reveal is not restarted.
    if (done == done_) return;
    done_ = done;
    setAccessibleName(accessibleLabel(done_));
    // A reveal still running is dropped; the new state starts from its own beginning, not from
    // where the old one had reached.
    if (revealAnimation_) {
        revealAnimation_->stop();
        revealAnimation_->deleteLater();
        revealAnimation_ = nullptr;
    }
    if (!animated) {
        // Without animation the new state shows in full at once.
        reveal_ = 1;
        update();
        return;
    }
    // In: from nothing to the full fill and check. Out: the fill shrinks and fades away.
    revealAnimation_ = new QVariantAnimation(this);
    revealAnimation_->setDuration(revealMs);
    revealAnimation_->setStartValue(0.0);
    revealAnimation_->setEndValue(1.0);
    revealAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(revealAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        reveal_ = v.toReal();
        update();
    });
    connect(revealAnimation_, &QVariantAnimation::finished, this, [this] {
        reveal_ = 1;
        revealAnimation_->deleteLater();
        revealAnimation_ = nullptr;
        update();
    });
    // reveal_ goes back to 0 before the first value arrives, so no paint shows the new state
    // already complete.
    reveal_ = 0;
    revealAnimation_->start();
    // Moving the clock to firstFrameMs at once means the first frame drawn is already past the
    // start.
    revealAnimation_->setCurrentTime(firstFrameMs);
}

void CheckCircle::paintCheckmark(QPainter& p, const QColor& color, qreal drawn) const {
    // A bold checkmark the size of a glyph at half the diameter, drawn stroke by stroke.
    const qreal glyph = size_ * 0.5;
    const QPointF c(width() / 2.0, height() / 2.0);
    const QPointF a = c + QPointF(-0.42, 0.02) * glyph;
    const QPointF b = c + QPointF(-0.12, 0.32) * glyph;
    const QPointF e = c + QPointF(0.44, -0.34) * glyph;
    QPainterPath path(a);
    const qreal first = QLineF(a, b).length();
    const qreal total = first + QLineF(b, e).length();
    // The drawn length is a share of the whole stroke. For example, at 0.5, if the short stroke is
    // 40% of the total, the path takes all of it and a sixth of the long stroke.
    const qreal length = total * std::clamp(drawn, 0.0, 1.0);
    if (length <= first) {
        path.lineTo(a + (b - a) * (length / first));
    } else {
        path.lineTo(b);
        path.lineTo(b + (e - b) * ((length - first) / (total - first)));
    }
    // The pen is a fifth of the glyph, 2 px for a 20 px circle, but never under 1.2.
    QPen pen(color, std::max(1.2, glyph * 0.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void CheckCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal r = size_ / 2.0;

    QColor ring = Palette::accent();
    if (!done_) {
        ring = Palette::inkSecondary();
        ring.setAlphaF(hovering_ ? 0.8f : 0.45f);
    }
    // Undoing runs the fill backwards: it shrinks and fades while the ring takes its place.
    const bool fading = !done_ && reveal_ < 1;
    if (done_ || fading) {
        // t runs from 0 to 1 when checking and from 1 to 0 when undoing. The fill's radius goes
        // from 40% to full with it, and the fill and the check both take t as their alpha.
        const qreal t = done_ ? reveal_ : 1 - reveal_;
        const qreal scale = 0.4 + 0.6 * t;
        QColor fill = Palette::accent();
        fill.setAlphaF(float(t));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(centre, r * scale, r * scale);
        QColor white(Qt::white);
        white.setAlphaF(float(t));
        paintCheckmark(p, white, done_ ? reveal_ : 1);
    } else if (hovering_) {
        QColor preview = Palette::inkSecondary();
        preview.setAlphaF(0.5f);
        paintCheckmark(p, preview, 1);
    }
    // The ring lies along the inside of the circle's border.
    p.setPen(QPen(ring, ringWidth));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen width so the stroke lies inside the circle: r 10 with width 1.5 draws
    // from 8.5 to 10.
    const qreal inner = r - ringWidth / 2;
    p.drawEllipse(centre, inner, inner);
}

} // namespace quillet
