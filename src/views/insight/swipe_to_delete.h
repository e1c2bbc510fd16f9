#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QUuid>
#include <functional>

class QTimer;
class QWheelEvent;
class QMouseEvent;

namespace quillet {

class RowList;
class SwipeSpring;

// Deletes rows of a list by a swipe to the left: a leftward drag of a row with the mouse, or a
// horizontal two-finger swipe on a touchpad (a horizontal wheel) over it. The row follows and
// uncovers "Delete" behind it; released past the swipe threshold it asks for the row's deletion,
// at or inside it springs back. A drag that goes up or down first stays the list's own (it
// reorders), and keys and menus are untouched.
class SwipeToDelete : public QObject {
    Q_OBJECT
public:
    // After a wheel swipe without an end phase, this long a pause releases it.
    static constexpr int wheelPauseMs = 160;

    SwipeToDelete(RowList* list, std::function<void(const QUuid&)> onDelete);

    // The row being swiped (null while none) and how far it is drawn from its place.
    QUuid swipedRow() const { return id_; }
    qreal translation() const;
    // What lies uncovered behind the row, shown while the row is away.
    QWidget* reveal() const;
    SwipeSpring* spring() const { return spring_; }

    // The list's rows were handed anew: a swiped row that is gone takes its swipe with it.
    void rowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouse(QMouseEvent* event);
    bool wheel(QWheelEvent* event);
    void start(int row);
    void follow(qreal width);
    void release();
    void place();
    void clear();

    RowList* list_;
    std::function<void(const QUuid&)> onDelete_;
    SwipeSpring* spring_;
    QWidget* reveal_;
    QTimer* wheelPause_;
    QUuid id_;
    // The mouse: where the press was, on which row, and whether it has become a swipe.
    int pressRow_ = -1;
    QPoint pressPos_;
    bool decided_ = false;
    bool swiping_ = false;
    qreal base_ = 0; // the translation a mouse swipe started from
    qreal wheelWidth_ = 0;
};

} // namespace quillet
