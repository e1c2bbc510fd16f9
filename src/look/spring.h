#pragma once

namespace quillet {

// A damped spring (unit mass) that moves a value towards a target, for motion that follows a
// target which keeps changing (the pointer): it keeps its speed when the target moves on.
class Spring {
public:
    // `response`: seconds for one undamped oscillation; `damping`: 1 critically damped, below 1
    // overshoots a little.
    Spring(double response, double damping, double value = 0);

    double value() const { return value_; }
    double target() const { return target_; }
    void setTarget(double target) { target_ = target; }
    // Jumps to `value` and rests there.
    void reset(double value);
    // Advances the motion by `seconds`.
    void step(double seconds);
    // Whether the spring rests on its target (close enough to stop stepping it).
    bool settled() const;

private:
    double stiffness_;
    double friction_;
    double value_;
    double velocity_ = 0;
    double target_;
};

} // namespace quillet
