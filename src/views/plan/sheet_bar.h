#pragma once
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace quillet {

// "Done": the one confirmation button both task sheets share; it runs `action` and is the
// sheet's default button (Return).
QPushButton* doneButton(std::function<void()> action, QWidget* parent = nullptr);
// A plain text button for the cancellation slot.
QPushButton* cancelButton(std::function<void()> action, QWidget* parent = nullptr);

// The top bar of a sheet: an optional cancellation button at the left, the title in the middle
// and the confirmation button at the right.
class SheetBar : public QWidget {
    Q_OBJECT
public:
    SheetBar(const QString& title, QPushButton* cancel, QPushButton* confirm,
             QWidget* parent = nullptr);
    QString title() const;

private:
    QLabel* title_;
};

// A label for a sheet's form row, in the shared form style.
QLabel* formLabel(const QString& text, QWidget* parent = nullptr);

} // namespace quillet
