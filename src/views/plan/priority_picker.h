#pragma once
#include <QWidget>

class QLabel;
class QSlider;

namespace quillet {

class RollingLabel;
class SpringValue;

// The "Priority" row: a label, a slider over 1 … 10 and the number in the priority's tint. It
// edits the priority its owner binds to it: priorityChanged reports every new value, whether
// the slider or setPriority wrote it.
class PriorityPicker : public QWidget {
    Q_OBJECT
public:
    explicit PriorityPicker(int priority = 5, QWidget* parent = nullptr);

    int priority() const { return priority_; }
    void setPriority(int priority);

    QSlider* slider() const { return slider_; }
    QLabel* label() const { return label_; }
    QString numberText() const;
    // The colour the number is drawn in now: the priority's tint, or one on its way to it.
    QColor numberTint() const;
    // The motion of the number's tint.
    SpringValue* tintMotion() const { return tint_; }

    // The value a slider position stands for: the nearest whole number, halves away from zero.
    static int priorityFromSlider(double value);

signals:
    void priorityChanged(int priority);

private:
    void showPriority();
    void paintTint();

    int priority_;
    QLabel* label_;
    QSlider* slider_;
    RollingLabel* number_;
    SpringValue* tint_;
};

} // namespace quillet
