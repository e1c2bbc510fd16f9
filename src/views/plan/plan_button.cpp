/*
 * A push button that comes and goes on a spring between 0 and 1. Below 1 it paints itself faded
 * and scaled about its centre; at exactly 1 it paints as a plain push button. setPresent sets the
 * spring's target and stops input while the button goes, and the spring's settling hides it once
 * gone; off screen it jumps straight to the end. The icon is redrawn in the tint on each palette
 * change.
 */
#include "views/plan/plan_button.h"
#include "look/painting.h"
#include "look/palette.h"
#include "look/spring_motion.h"
#include "look/spring_value.h"
#include "look/symbol.h"
#include <QApplication>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace quillet {

namespace {
constexpr double presenceResponse = 0.5;
constexpr double presenceDamping = 0.85;
constexpr double leastScale = 0.9;
} // namespace

PlanButton::PlanButton(const QString& title, const QString& symbol, std::function<QColor()> tint,
                       QWidget* parent)
    : QPushButton(title, parent), symbol_(symbol), tint_(std::move(tint)),
      motion_(new SpringValue(this, presenceResponse, presenceDamping, 1)) {
    setIconSize(QSize(iconPixels, iconPixels));
    connect(motion_, &SpringValue::valueChanged, this, [this] { update(); });
    // Gone once it has faded (or was sent off screen on its way out).
    connect(motion_->motion(), &SpringMotion::settled, this, [this] {
        if (!present_) hide();
    });
    Palette::follow(this, [this] { setIcon(symbolIcon(symbol_, tint_())); });
}

double PlanButton::presence() const {
    return motion_->value();
}

bool PlanButton::isMoving() const {
    return motion_->isMoving();
}

void PlanButton::setPresent(bool present) {
    const double target = present ? 1 : 0;
    // A repeated call is skipped only when the spring already heads for the same target.
    if (present == present_ && motion_->target() == target) return;
    present_ = present;
    setTakesInput(present);
    // Off screen means no visible parent or a minimised window; then there is nothing to animate.
    const bool onScreen = parentWidget() && parentWidget()->isVisible() && !window()->isMinimized();
    if (!onScreen) {
        motion_->jumpTo(target);
        setVisible(present);
        return;
    }
    if (present && isHidden()) {
        motion_->jumpTo(0); // from nothing
        show();
    }
    motion_->moveTo(target); // at once when the button is not on screen
}

void PlanButton::setTakesInput(bool takes) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
    if (!takes && hasFocus()) clearFocus();
    setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
}

void PlanButton::paintEvent(QPaintEvent* event) {
    const double amount = presence();
    // Only the resting value paints the plain way; overshoot past 1 takes the scaled path.
    if (amount == 1) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    // The spring can overshoot, so opacity is clamped to 0 … 1.
    p.setOpacity(std::clamp(amount, 0.0, 1.0));
    // Scale goes from 0.9 at nothing to 1 at full: halfway in, 0.9 + 0.1 × 0.5 = 0.95.
    scaleAbout(p, QRectF(rect()).center(), leastScale + (1 - leastScale) * amount);
    QStyleOptionButton option;
    initStyleOption(&option);
    p.drawControl(QStyle::CE_PushButton, option);
}

} // namespace quillet
