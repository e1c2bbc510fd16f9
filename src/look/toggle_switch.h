#pragma once
#include <QAbstractButton>

class QVariantAnimation;

namespace quillet {

// An on/off switch that shows a stored value and asks to change it: a click (or Space) emits
// toggleRequested with the wanted state and changes nothing itself; the owner shows the new
// state with setChecked once it holds. So a switch never shows a state that was not stored.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    void moveKnob(bool on);

    double knob_ = 0; // 0 at the left (off) … 1 at the right (on)
    QVariantAnimation* motion_;
};

} // namespace quillet
