#pragma once
#include <QPushButton>
#include <functional>

namespace quillet {

class SpringValue;

// A plan button of the week's header: its title with a symbol beside it, and, when asked to come
// and go, a scale from 0.9 about its centre with a fade on a spring (response 0.5, damping
// fraction 0.85), drawn by the button itself. It takes no input while it goes.
class PlanButton : public QPushButton {
    Q_OBJECT
public:
    // `symbol` names the drawing beside the title, drawn in the colour `tint` gives (asked again
    // when the appearance changes).
    PlanButton(const QString& title, const QString& symbol, std::function<QColor()> tint,
               QWidget* parent = nullptr);

    // Comes in (or goes) on the spring while the window is on screen, at once otherwise. Hidden
    // once gone.
    void setPresent(bool present);
    bool isPresent() const { return present_; }
    // How far it has come in, 0 … 1 (a little past 1 as the spring settles); 1 at rest.
    double presence() const;
    bool isMoving() const;
    SpringValue* presenceMotion() const { return motion_; }

    static constexpr int iconPixels = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setTakesInput(bool takes);

    QString symbol_;
    std::function<QColor()> tint_;
    SpringValue* motion_;
    bool present_ = true;
};

} // namespace quillet
