#pragma once
#include <QAbstractButton>

namespace quillet {

// A round button that shows a chevron alone; its text is its accessible name and tooltip.
class ChevronButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Direction { left, right };
    ChevronButton(Direction direction, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    static constexpr int diameter = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Direction direction_;
    bool hovered_ = false;
};

} // namespace quillet
