#pragma once
#include <QWidget>

class QVariantAnimation;

namespace quillet {

// A thin horizontal progress bar: a hairline track and an accent fill from 0 to 1. It may be
// invisible while still taking its place; value changes can glide with the smooth spring.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 4;

    explicit ProgressLine(QWidget* parent = nullptr);

    // The value it is going to (the animation's end), clamped to 0 … 1.
    double value() const { return target_; }
    // The value drawn at this moment.
    double shownValue() const { return shown_; }
    void setValue(double value, bool animated);
    bool isShown() const { return shownBar_; }
    // Draws the bar or nothing; the space stays taken either way.
    void setShown(bool shown);

    QSize sizeHint() const override { return QSize(100, thickness); }
    QSize minimumSizeHint() const override { return QSize(0, thickness); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double target_ = 0;
    double shown_ = 0;
    bool shownBar_ = true;
    QVariantAnimation* animation_;
};

} // namespace quillet
