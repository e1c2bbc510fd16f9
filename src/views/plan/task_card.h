#pragma once
#include "model/todo_task.h"
#include <QPoint>
#include <QWidget>
#include <functional>

namespace quillet {

class CheckCircle;
class ClampedText;
class SpringValue;

// One task on the week board: check circle, title (three lines at most) and priority pill.
// A double click edits it, dragging carries its id text, the context menu is the task menu.
class TaskCard : public QWidget {
    Q_OBJECT
public:
    using TaskAction = std::function<void(const TaskPtr&)>;
    struct Actions {
        TaskAction edit;
        TaskAction followUp;
        std::function<void()> ding;                              // after checking a task off
        std::function<void(const TaskPtr&, const QPoint&)> menu; // context menu at a global point
        std::function<void(bool)> dragging; // a drag of the card started (true) or ended
        // Tasks a drop on a column is about to move: they stay where they were dropped.
        std::function<void(const TaskList&)> dropped;
    };
    TaskCard(TaskPtr task, Actions actions, QWidget* parent = nullptr);

    const TaskPtr& task() const { return task_; }
    bool isHovering() const { return hovering_; }
    // How far the card is lifted under the pointer, 0 … 1 (a little past 1 as the spring settles).
    double hoverAmount() const;
    SpringValue* hoverMotion() const { return hover_; }
    // Where the card's shadow reaches, in its parent's coordinates.
    QRect shadowRect() const;
    // Draws the card's shadow, in its parent's coordinates: the parent draws it under the card,
    // so it reaches past the card's own edges.
    void paintShadow(QPainter& p) const;
    QString titleText() const;
    // The title as drawn: three lines at most, the third elided when the title goes on.
    ClampedText* title() const { return title_; }
    // Toggles the task now: done plays the ding, reopening plays nothing.
    void checkTapped();
    // What a double click does: opens the task in the editor.
    void edit();
    // Opens the task menu over the card, as its context menu.
    void showMenu();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void startDrag();
    // The card's rounded plate inside `box` (its rectangle), grown as the pointer lifts it.
    QRectF plate(const QRectF& box) const;

    TaskPtr task_;
    Actions actions_;
    CheckCircle* check_;
    ClampedText* title_;
    QWidget* priority_;
    SpringValue* hover_;
    bool hovering_ = false;
    QPoint pressedAt_;
};

} // namespace quillet
