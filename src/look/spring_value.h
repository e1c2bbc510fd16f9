#pragma once
#include <QObject>

class QWidget;

namespace quillet {

class SpringMotion;

// A number a widget draws with, following its target on a spring (a chip's selection, a tint):
// a SpringMotion that moves only while its owner is on screen. Off screen (hidden, or its
// window minimised) it rests on its target at once, and it does so when the owner goes off
// screen mid-way. A new target mid-way moves on from where the number is.
class SpringValue : public QObject {
    Q_OBJECT
public:
    // `response` and `damping` as for Spring.
    SpringValue(QWidget* owner, double response, double damping, double value = 0);

    double value() const;
    double target() const;
    bool isMoving() const;
    SpringMotion* motion() const { return motion_; }

    // Moves towards `target` (on screen) or rests there at once (off screen).
    void moveTo(double target);
    // Rests on `value` at once.
    void jumpTo(double value);

signals:
    void valueChanged(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    SpringMotion* motion_;
};

} // namespace quillet
