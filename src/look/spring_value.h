#pragma once
#include <QObject>

class QVariantAnimation;
class QWidget;

namespace quillet {

// Where a damped spring released from rest at 0 towards 1 stands `seconds` later (unit mass;
// `response`: seconds for one undamped oscillation; `damping`: 1 critically damped, below 1
// overshoots a little).
double springStep(double response, double damping, double seconds);
// How long that spring takes until it stays within a thousandth of its target, in ms.
int springSettleMs(double response, double damping);

// A number that follows its target along a damped spring, for a look that follows a value (a
// chip's selection, a tint). A new target mid-way moves on from where the number is, so the
// motion never jumps. It moves only while its owner is on screen: off screen (hidden, or its
// window minimised) it jumps to its target, and it stops at its target when the owner goes off
// screen mid-way. No timer runs once it rests.
class SpringValue : public QObject {
    Q_OBJECT
public:
    SpringValue(QWidget* owner, double response, double damping, double value = 0);

    double value() const { return value_; }
    double target() const { return to_; }
    bool isMoving() const;
    QVariantAnimation* animation() const { return animation_; }

    // Moves towards `target` (on screen) or jumps there (off screen).
    void moveTo(double target);
    // Jumps to `value` and rests there.
    void jumpTo(double value);

signals:
    void valueChanged(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set(double value);

    QWidget* owner_;
    double response_;
    double damping_;
    double from_ = 0;
    double to_;
    double value_;
    QVariantAnimation* animation_;
};

} // namespace quillet
