#pragma once
#include <QPushButton>

namespace quillet {

class SpringValue;

// One of the quick-add panel's ten priority chips: the number n in its priority's tint on a
// faint wash of it, or white on the accent while selected. A change of selection moves between
// the two looks on a quick spring. The selected chip is the checked one, so assistive technology
// can tell it apart; a click never changes that by itself: the panel decides what is selected.
class PriorityChip : public QPushButton {
    Q_OBJECT
public:
    explicit PriorityChip(int n, QWidget* parent = nullptr);

    int priority() const { return n_; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    // How selected the chip looks now: 0 not at all … 1 fully (a quick spring may overshoot a
    // little on the way).
    double selection() const;
    SpringValue* selectionMotion() const { return selection_; }

    // The text and background colours at `selection`, for the chip of priority `n`.
    static QColor textColor(int n, double selection);
    static QColor backgroundColor(int n, double selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    int n_;
    SpringValue* selection_;
};

} // namespace quillet
