#pragma once
#include <QObject>
#include <functional>
#include <vector>

class QVariantAnimation;

namespace quillet {

// Carries a few numbers from what is drawn now to new targets along the program's critically
// damped spring, handing each frame's values to `apply`. A new target mid-way starts from
// where the numbers are at that moment, so motion never jumps.
class Tween : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(const std::vector<double>&)>;
    Tween(Apply apply, QObject* parent = nullptr);

    // Moves to `targets` over `duration` ms. A different count of numbers, or a duration of 0,
    // jumps at once.
    void moveTo(const std::vector<double>& targets, int duration);
    // The values drawn now, and where they are heading.
    const std::vector<double>& values() const { return now_; }
    const std::vector<double>& targets() const { return to_; }
    bool isMoving() const;

private:
    void step(double t);

    Apply apply_;
    QVariantAnimation* animation_;
    std::vector<double> from_;
    std::vector<double> to_;
    std::vector<double> now_;
};

} // namespace quillet
