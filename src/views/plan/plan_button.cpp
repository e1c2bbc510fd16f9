#include "views/plan/plan_button.h"
#include "look/painting.h"
#include "look/palette.h"
#include "look/spring_motion.h"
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
      motion_(new SpringMotion(presenceResponse, presenceDamping, 1, this)) {
    setIconSize(QSize(iconPixels, iconPixels));
    connect(motion_, &SpringMotion::valueChanged, this, [this] { update(); });
    connect(motion_, &SpringMotion::settled, this, &PlanButton::settle);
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
    if (present == present_ && motion_->target() == target) return;
    present_ = present;
    setTakesInput(present);
    const bool onScreen = parentWidget() && parentWidget()->isVisible() && !window()->isMinimized();
    if (!onScreen) {
        motion_->moveTo(target, false);
        setVisible(present);
        return;
    }
    if (present && isHidden()) {
        motion_->moveTo(0, false); // from nothing
        show();
    }
    motion_->moveTo(target);
}

void PlanButton::settle() {
    update();
    if (!present_) hide();
}

void PlanButton::setTakesInput(bool takes) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
    if (!takes && hasFocus()) clearFocus();
    setFocusPolicy(takes ? Qt::StrongFocus : Qt::NoFocus);
}

void PlanButton::hideEvent(QHideEvent* event) {
    // Nothing moves off screen: it is at once where it was going.
    if (isMoving()) motion_->finish();
    QPushButton::hideEvent(event);
}

void PlanButton::paintEvent(QPaintEvent* event) {
    const double amount = presence();
    if (amount == 1) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    p.setOpacity(std::clamp(amount, 0.0, 1.0));
    scaleAbout(p, QRectF(rect()).center(), leastScale + (1 - leastScale) * amount);
    QStyleOptionButton option;
    initStyleOption(&option);
    p.drawControl(QStyle::CE_PushButton, option);
}

} // namespace quillet
