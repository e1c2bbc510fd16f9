/*
 * Draws an animated on/off switch. A click only emits toggleRequested. The owner's setChecked
 * fires toggled, which runs moveKnob, and the animation then steps knob_ from its current value to
 * 0 or 1, repainting on each step. paintEvent reads knob_ to place the knob and to blend the track
 * colour, and palette changes also repaint.
 */
#include "look/toggle_switch.h"
#include "look/palette.h"
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace quillet {

namespace {

// Geometry of the switch, in points.
constexpr double trackWidth = 36;
constexpr double trackHeight = 20;
constexpr double knobInset = 2;
constexpr double focusGap = 2;
constexpr int knobTravelMs = 140;
constexpr double offTrackAlpha = 0.35;
constexpr double disabledOpacity = 0.45;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent), motion_(new QVariantAnimation(this)) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    motion_->setDuration(knobTravelMs);
    motion_->setEasingCurve(QEasingCurve::OutCubic);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        knob_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, &ToggleSwitch::moveKnob);
    Palette::follow(this, [this] { update(); });
}

QSize ToggleSwitch::sizeHint() const {
    // The focus ring is drawn in a gap around the track, so the hint is 36 + 4 by 20 + 4, which is
    // 40 × 24.
    return QSize(int(trackWidth + 2 * focusGap), int(trackHeight + 2 * focusGap));
}

void ToggleSwitch::nextCheckState() {
    // The owner decides: the state shown follows what it stores.
    emit toggleRequested(!isChecked());
}

bool ToggleSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void ToggleSwitch::moveKnob(bool on) {
    motion_->stop();
    // A hidden switch jumps straight to its end position, so it shows the right state when it
    // appears.
    if (!isVisible()) {
        knob_ = on ? 1 : 0;
        update();
        return;
    }
    // Starting from the current knob_ lets a toggle reversed mid-travel turn back without a jump.
    motion_->setStartValue(knob_);
    motion_->setEndValue(on ? 1.0 : 0.0);
    motion_->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(disabledOpacity);
    const QRectF track((width() - trackWidth) / 2, (height() - trackHeight) / 2, trackWidth,
                       trackHeight);
    const double radius = trackHeight / 2;

    // The track blends from grey to the accent as the knob travels.
    QColor off = Palette::inkSecondary();
    off.setAlphaF(offTrackAlpha);
    const QColor on = Palette::accent();
    // At knob_ 0.5 each channel lies halfway; the alpha goes from 0.35 towards an opaque accent,
    // which gives 0.675.
    auto mix = [&](double a, double b) { return a + (b - a) * knob_; };
    const QColor fill = QColor::fromRgbF(
        float(mix(off.redF(), on.redF())), float(mix(off.greenF(), on.greenF())),
        float(mix(off.blueF(), on.blueF())), float(mix(off.alphaF(), on.alphaF())));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    const double knobSize = trackHeight - 2 * knobInset;
    // The knob travels trackWidth − trackHeight, which is 16: from left + 2 when off to left + 18
    // when on.
    const double x = track.left() + knobInset + knob_ * (trackWidth - trackHeight);
    const QRectF knob(x, track.top() + knobInset, knobSize, knobSize);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knob.translated(0, 0.6));
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(knob);

    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QColor ring = Palette::accent();
        ring.setAlphaF(0.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ring, 1.5));
        // The 1.5-wide pen is centred on its path, so growing by 1.25 puts the ring's outer edge
        // at focusGap, which is 2.
        const double grow = focusGap - 0.75;
        p.drawRoundedRect(track.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

} // namespace quillet
