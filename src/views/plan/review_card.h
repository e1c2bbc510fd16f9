#pragma once
#include "look/swipe.h"
#include "model/todo_task.h"
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace quillet {

class PriorityPicker;

// What a released swipe does.
enum class SwipeOutcome { keep, letGo, springBack };
// Past the threshold to the right keeps, past it to the left lets go; at or inside it the card
// springs back.
SwipeOutcome swipeOutcome(qreal width);

// One leftover in the review: where it came from, its place in the review, its title, the
// priority its kept copy will get, and the two decisions. The card stack poses it (depth, swipe)
// and feeds it the swipe's translation.
class ReviewCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal swipeThreshold = quillet::swipeThreshold;
    static constexpr qreal swipeMinimumDistance = quillet::swipeMinimumDistance;
    // The card is a rounded rectangle with this corner; its corners stay see-through.
    static constexpr qreal cornerRadius = 24;

    ReviewCard(TaskPtr task, int depth, const QString& position, std::function<void(int)> onKeep,
               std::function<void()> onLetGo, int priority, QWidget* parent = nullptr);

    const TaskPtr& task() const { return task_; }
    int depth() const { return depth_; }
    void setDepth(int depth) { depth_ = depth; }
    QString position() const;
    void setPosition(const QString& position);
    // The priority the kept copy gets: the task's own when the card was made, then the slider's.
    int priority() const;
    QPointF drag() const { return drag_; }

    // "Never got planned", or "From last " and the weekday of the task's day.
    static QString origin(const TodoTask& task);
    QString originText() const;
    QString titleText() const;
    // The hint over the card while it is dragged: its text, whether it is the keep colour, and
    // its opacity (0 at rest, full at the threshold).
    QString hintText() const;
    qreal hintOpacity() const;
    QColor hintColor() const;

    PriorityPicker* picker() const { return picker_; }
    QPushButton* keepButton() const { return keep_; }
    QPushButton* letGoButton() const { return letGo_; }

    // The swipe as it moves and when it is released, as a translation from where it started.
    void dragChanged(const QPointF& translation);
    void dragEnded(const QPointF& translation);

signals:
    // The drag changed: the stack poses the card anew.
    void dragMoved();

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void applyLook();

    TaskPtr task_;
    int depth_;
    std::function<void(int)> onKeep_;
    std::function<void()> onLetGo_;
    QPointF drag_;
    QLabel* origin_;
    QLabel* position_;
    QLabel* title_;
    PriorityPicker* picker_;
    QPushButton* letGo_;
    QPushButton* keep_;
    SwipeSpring* swipe_;
};

} // namespace quillet
