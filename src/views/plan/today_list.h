#pragma once
#include "look/accessible_list.h"
#include "model/todo_task.h"
#include <QScrollArea>
#include <QSet>
#include <QUuid>
#include <functional>
#include <unordered_map>

class QLabel;
class QVBoxLayout;

namespace quillet {

class RowMotion;
class TaskRow;

// The Today list: the open rows, a "Follow-ups" and a "Done" section when they have rows, and
// the key legend last. Rows are kept by record across updates, so a row's own state survives.
// Rows that move, arrive or leave do so on the smooth spring, after the parts have changed.
// It has a multiple selection of task ids (click, Ctrl-click, Shift-click, arrows, Shift-arrows,
// select all); what the other keys, a double-click and the context menu do is its owner's.
// A screen reader sees it as a list of its rows, headings and legend.
class TodayList : public QScrollArea, public AccessibleRows {
    Q_OBJECT
public:
    using RowFactory = std::function<TaskRow*(const TaskPtr&)>;
    // Gets each key press first; returns whether it handled the key.
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    explicit TodayList(RowFactory makeRow, QWidget* parent = nullptr);

    void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

    // Shows these tasks in this order. Selected ids that no row shows any more leave the
    // selection.
    void setParts(const TaskList& open, const TaskList& followUps, const TaskList& done);

    const QSet<QUuid>& selection() const { return selection_; }
    void setSelection(const QSet<QUuid>& ids);
    void clearSelection() { setSelection({}); }

    // The rows in the order shown.
    const std::vector<TaskRow*>& rows() const { return order_; }
    TaskRow* rowFor(const TodoTask* task) const;
    QLabel* followUpsHeader() const { return followUpsHeader_; }
    QLabel* doneHeader() const { return doneHeader_; }
    QWidget* legend() const { return legend_; }
    // The row the arrow keys move from, or null.
    TaskRow* currentRow() const;
    // Moves rows to their new places and fades rows in and out when the parts change.
    RowMotion* motion() const { return motion_; }

    std::vector<QWidget*> accessibleItems() const override { return laidOut_; }
    bool isAccessibleRowSelected(const QWidget* row) const override;
    QWidget* accessibleCurrentRow() const override;

signals:
    void selectionChanged();
    // A double-click on a row, with the ids it acts on (the selection, which holds the row).
    void rowsDoubleClicked(const QSet<QUuid>& ids);
    // A context menu at `globalPos` for these ids (empty on the list's empty space).
    void menuRequested(const QSet<QUuid>& ids, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TaskRow* rowAt(const QPoint& contentPos) const;
    qsizetype indexOf(const QUuid& id) const;
    void clickRow(TaskRow* row, Qt::KeyboardModifiers modifiers);
    bool moveCurrent(int key, Qt::KeyboardModifiers modifiers);
    void selectRange(const QUuid& from, const QUuid& to);
    void showSelection();
    void relayout(const std::vector<QWidget*>& widgets);

    RowFactory makeRow_;
    KeyHandler keyHandler_;
    QWidget* content_;
    QVBoxLayout* layout_;
    QLabel* followUpsHeader_;
    QLabel* doneHeader_;
    QWidget* legend_;
    RowMotion* motion_;
    std::unordered_map<const TodoTask*, TaskRow*> rowsByTask_;
    std::vector<TaskRow*> order_;
    std::vector<QWidget*> laidOut_;
    QSet<QUuid> selection_;
    QUuid anchor_;
    QUuid current_;
    bool filled_ = false;
};

} // namespace quillet
