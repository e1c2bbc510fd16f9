/*
 * Draws and animates the celebration card. On its first show it fades in, springs from 92% to full
 * scale and bounces its checkmark. After autoDismissMs, or on any press, it calls the owner's
 * onDone callback. The owner answers with leave(), which fades the card out, lets presses through
 * and deletes it once the fade ends. cardSize measures the title and streak text in their fonts,
 * and paintEvent stacks symbol, title and streak down a card centred in the widget and scaled
 * about its own centre.
 */
#include "views/plan/all_done.h"
#include "look/palette.h"
#include "look/smooth_spring.h"
#include "look/text_style.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace quillet {

namespace {
// The symbol's diameter at rest; paintSymbol multiplies its radius by bounce_.
constexpr int symbolSide = 48;
constexpr int stackSpacing = 10;
constexpr int paddingH = 44;
constexpr int paddingV = 32;
constexpr qreal cornerRadius = 28;
constexpr qreal restingScale = 0.92;
constexpr int fadeMs = 200;
constexpr int bounceMs = 450;
constexpr qreal bounceHeight = 0.16;
constexpr qreal cardOpacity = 0.9;

// Runs `apply` with values from `from` to `to` over `ms`, owned by `owner`.
void animate(QObject* owner, qreal from, qreal to, int ms, const QEasingCurve& curve,
             const std::function<void(qreal)>& apply) {
    // Parented to owner, so the animation goes with the widget if that is deleted first; otherwise
    // DeleteWhenStopped frees it when it ends. The connection uses owner as its context, so apply
    // is not called once owner is gone.
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant& v) { apply(v.toReal()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace

AllDone::AllDone(qint64 streak, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), streak_(streak), onDone_(std::move(onDone)) {
    setAccessibleName(QStringLiteral("All done"));
    setAccessibleDescription(streakText(streak_));
    Palette::follow(this, [this] { update(); });
}

QString AllDone::streakText(qint64 streak) {
    return streak >= 2 ? QString::number(streak) + QStringLiteral("-day streak") : QString();
}

QFont AllDone::titleFont() const {
    return textFont(TextStyle::title2, QFont::DemiBold);
}

QFont AllDone::streakFont() const {
    return textFont(TextStyle::subheadline);
}

QSize AllDone::cardSize() const {
    const QFontMetrics title(titleFont());
    // Width is the widest of the symbol, the title and the streak line, plus paddingH on each
    // side; height stacks them with stackSpacing between. For example, a 25 px title with no
    // streak gives 48 + 10 + 25 + 2·32 = 147.
    int w = std::max(symbolSide, title.horizontalAdvance(QStringLiteral("All done")));
    int h = symbolSide + stackSpacing + title.height();
    const QString streak = streakText(streak_);
    if (!streak.isEmpty()) {
        const QFontMetrics small(streakFont());
        w = std::max(w, small.horizontalAdvance(streak));
        h += stackSpacing + small.height();
    }
    return QSize(w + 2 * paddingH, h + 2 * paddingV);
}

QRect AllDone::cardRect() const {
    QRect card(QPoint(), cardSize());
    // Centred in the whole widget, which covers the page, whatever the widget's size.
    card.moveCenter(rect().center());
    return card;
}

void AllDone::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts the entrance; hiding and showing again neither replays it nor
    // restarts the dismiss timer.
    if (appeared_) return;
    appeared_ = true;
    appear();
}

void AllDone::appear() {
    animate(this, 0, 1, fadeMs, QEasingCurve::OutCubic, [this](qreal v) {
        opacity_ = v;
        update();
    });
    animate(this, restingScale, 1, smoothSpringDuration, smoothSpringCurve(), [this](qreal v) {
        scale_ = v;
        update();
    });
    // The symbol's bounce: up and back once.
    animate(this, 0, 1, bounceMs, QEasingCurve::Linear, [this](qreal t) {
        // sin over 0…π rises and falls once: at t = 0.5 the symbol is 1.16 times its size, and at
        // t = 1 it is back to exactly 1.
        bounce_ = 1 + bounceHeight * std::sin(t * std::numbers::pi);
        update();
    });
    // With this as the context object, the timer's call is dropped if the card is deleted first.
    QTimer::singleShot(autoDismissMs, Qt::PreciseTimer, this, [this] { finish(); });
}

void AllDone::finish() {
    // finish only reports and does not set leaving_, so each press before leave() calls onDone_
    // again; once leaving, presses and the timer do nothing.
    if (leaving_) return;
    if (onDone_) onDone_();
}

void AllDone::leave() {
    if (leaving_) return;
    leaving_ = true;
    // Presses now fall through to whatever lies under the fading card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* animation = new QVariantAnimation(this);
    // Starting from the current opacity means leaving during the fade-in does not jump to full
    // opacity first.
    animation->setStartValue(opacity_);
    animation->setEndValue(0.0);
    animation->setDuration(fadeMs);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toReal();
        update();
    });
    // The widget deletes itself when the fade reaches 0, so callers must not use the pointer after
    // that.
    connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AllDone::mousePressEvent(QMouseEvent* event) {
    // Anywhere on the page: the card takes the click and goes.
    event->accept();
    finish();
}

void AllDone::paintSymbol(QPainter& p, const QPointF& centre) const {
    // The radius is 24 at rest. The check's points and pen width scale with r, so the whole symbol
    // bounces together; the pen is 3.84 px at rest.
    const qreal r = symbolSide / 2.0 * bounce_;
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::accent());
    p.drawEllipse(centre, r, r);
    QPainterPath check(centre + QPointF(-0.42, 0.02) * r);
    check.lineTo(centre + QPointF(-0.12, 0.32) * r);
    check.lineTo(centre + QPointF(0.44, -0.34) * r);
    p.setPen(QPen(Qt::white, r * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
}

void AllDone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRect card = cardRect();
    // The origin moves to the card's centre, offset by half a pixel, so scale_ grows and shrinks
    // the card about its middle; box is the card in these centred coordinates.
    p.translate(QPointF(card.center()) + QPointF(0.5, 0.5));
    p.scale(scale_, scale_);
    const QRectF box(-card.width() / 2.0, -card.height() / 2.0, card.width(), card.height());

    // A soft shadow, then the translucent card with a hairline edge.
    for (int i = 1; i <= 3; ++i) {
        QColor shadow(0, 0, 0, Palette::isDark() ? 40 : 14);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        // Each of the three rounded rects grows 2 px more on every side and sits 4 px lower. Their
        // translucent fills overlap, so the shadow is darkest close to the card's edge.
        p.drawRoundedRect(box.adjusted(-i * 2, -i * 2 + 4, i * 2, i * 2 + 4), cornerRadius + i * 2,
                          cornerRadius + i * 2);
    }
    QColor fill = Palette::card();
    fill.setAlphaF(cardOpacity);
    p.setBrush(fill);
    p.setPen(QPen(Palette::hairline(), 1));
    p.drawRoundedRect(box, cornerRadius, cornerRadius);

    // The content stacks from the top padding in the order and spacing that cardSize measured, so
    // it fits inside the card.
    qreal y = box.top() + paddingV;
    paintSymbol(p, QPointF(0, y + symbolSide / 2.0));
    y += symbolSide + stackSpacing;
    const QFontMetrics title(titleFont());
    p.setFont(titleFont());
    p.setPen(Palette::ink());
    p.drawText(QRectF(box.left(), y, box.width(), title.height()), Qt::AlignCenter,
               QStringLiteral("All done"));
    y += title.height() + stackSpacing;
    const QString streak = streakText(streak_);
    if (!streak.isEmpty()) {
        const QFontMetrics small(streakFont());
        p.setFont(streakFont());
        p.setPen(Palette::inkSecondary());
        p.drawText(QRectF(box.left(), y, box.width(), small.height()), Qt::AlignCenter, streak);
    }
}

} // namespace quillet
