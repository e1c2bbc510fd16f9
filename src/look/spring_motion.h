#pragma once
#include "look/spring.h"
#include <QAbstractAnimation>

namespace quillet {

// A value that follows its target on a spring, stepped by Qt's animation clock while it moves:
// it runs no timer of its own and stops once it rests on its target. A new target while it
// moves carries on from where the value is, at the speed it has.
class SpringMotion : public QAbstractAnimation {
    Q_OBJECT
public:
    // `response` and `damping` as for Spring.
    SpringMotion(double response, double damping, double value, QObject* parent = nullptr);

    double value() const { return spring_.value(); }
    double target() const { return spring_.target(); }
    // Moves towards `target`, or rests there at once when `animated` is false.
    void moveTo(double target, bool animated = true);
    // Rests on its target at once: what a finished motion shows.
    void finish();
    bool isMoving() const { return state() == Running; }

    int duration() const override { return -1; }

signals:
    void valueChanged(double value);
    // The value came to rest on its target (also after finish()).
    void settled();

protected:
    void updateCurrentTime(int ms) override;

private:
    Spring spring_;
    int steppedTo_ = 0; // the clock time the spring was last stepped to
};

} // namespace quillet
