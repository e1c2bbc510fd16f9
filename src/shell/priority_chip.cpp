/*
 * Draws a checkable numbered chip whose colours blend from its priority tint on a faint wash to
 * white on the accent, following a spring value. setSelected sets the checked state and the
 * spring's target together. Each spring step repaints the chip, and paintEvent passes the spring's
 * current value to the static colour functions.
 */
#include "shell/priority_chip.h"
#include "look/palette.h"
#include "look/priority_tint.h"
#include "look/spring_value.h"
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quillet {

namespace {
// Changes of the selection (spring response 0.15 s, damping fraction 0.85).
constexpr double selectionResponse = 0.15;
constexpr double selectionDamping = 0.85;
constexpr qreal chipCorner = 7;
constexpr float washOpacity = 0.08f;

// Mixes each RGBA channel linearly: at t 0.5, going from alpha 0.08 to 1 gives 0.54.
QColor between(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}
} // namespace

PriorityChip::PriorityChip(int n, QWidget* parent)
    : QPushButton(QString::number(n), parent), n_(n),
      selection_(new SpringValue(this, selectionResponse, selectionDamping)) {
    setCheckable(true);
    connect(selection_, &SpringValue::valueChanged, this, [this] { update(); });
}

void PriorityChip::setSelected(bool selected) {
    // Returning when nothing changed keeps a repeated call from sending the spring to its target
    // again.
    if (selected == isChecked()) return;
    setChecked(selected);
    selection_->moveTo(selected ? 1 : 0);
}

double PriorityChip::selection() const {
    return selection_->value();
}

QColor PriorityChip::textColor(int n, double selection) {
    // Clamping keeps a spring overshoot, say 1.05, from mixing past white, so the text is drawn
    // exactly white.
    const double t = std::clamp(selection, 0.0, 1.0);
    if (t <= 0) return priorityTint(n);
    if (t >= 1) return Qt::white;
    return between(priorityTint(n), Qt::white, t);
}

QColor PriorityChip::backgroundColor(int n, double selection) {
    const double t = std::clamp(selection, 0.0, 1.0);
    QColor wash = priorityTint(n);
    wash.setAlphaF(washOpacity);
    if (t <= 0) return wash;
    if (t >= 1) return Palette::accent();
    return between(wash, Palette::accent(), t);
}

void PriorityChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), chipCorner, chipCorner);
    // Both colours are read at the same spring value, so the text and the background move
    // together.
    painter.fillPath(shape, backgroundColor(n_, selection()));
    painter.setFont(font());
    painter.setPen(textColor(n_, selection()));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace quillet
