#pragma once
#include <QWidget>

namespace quillet {

// The completion ring, 84 by 84: a hairline track and an accent arc from the top, clockwise,
// over `progress` (0 … 1) of the circle.
class Ring : public QWidget {
    Q_OBJECT
public:
    explicit Ring(QWidget* parent = nullptr);

    double progress() const { return progress_; }
    // Clamped into 0 … 1.
    void setProgress(double progress);

    static constexpr int side = 84;
    static constexpr qreal lineWidth = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
};

} // namespace quillet
