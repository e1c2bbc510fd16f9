#pragma once
#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QLabel;

namespace quillet {

// The filled accent button of the empty day: "Add a task" with the shortcut's text beside it.
// The shortcut itself belongs to the menu; here it is only named.
class AddTaskButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AddTaskButton(QWidget* parent = nullptr);
    // The shortcut as this desktop writes it ("Ctrl+N").
    static QString shortcutText();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// What the Today page shows when the day lists no task: a sun, "Nothing planned for today" and
// the button that opens quick add.
class EmptyDay : public QWidget {
    Q_OBJECT
public:
    explicit EmptyDay(std::function<void()> onAdd, QWidget* parent = nullptr);

    QString message() const;
    AddTaskButton* addButton() const { return button_; }

private:
    std::function<void()> onAdd_;
    QLabel* message_;
    AddTaskButton* button_;
};

} // namespace quillet
