#pragma once
#include "model/model_context.h"
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quillet {

class CheckCircle;
class ClampedText;
class PriorityBadge;

// One row of the Today list: the check circle, the title (two lines at most) and the priority
// badge. Its circle completes an open task after a short delay during which the row already
// shows it done; a done task reopens at once. Clicks elsewhere on the row go on to the list.
class TaskRow : public QWidget {
    Q_OBJECT
public:
    // The wait between the click and the completion, in milliseconds.
    static constexpr int checkDelayMs = 320;

    // `ding` plays the sound of a finished item; the context is where the delayed check looks
    // the task up again when its wait ends.
    TaskRow(TaskPtr task, ModelContext& context, std::function<void()> ding,
            QWidget* parent = nullptr);

    const TaskPtr& task() const { return task_; }
    // True while a delayed check runs.
    bool isChecking() const { return checking_; }
    // Done, or about to be: how the row draws its task.
    bool showsDone() const;

    // Draws the task's current title, priority and state.
    void refresh();
    // The check circle's action.
    void check();

    // `focused`: the list has the keyboard focus; `current`: this is the row the arrow keys move
    // from there, which then shows a focus ring.
    void setSelected(bool selected, bool focused, bool current = false);
    bool isSelected() const { return selected_; }
    bool showsFocusRing() const { return focused_ && current_; }

    CheckCircle* checkCircle() const { return circle_; }
    ClampedText* title() const { return title_; }
    PriorityBadge* badge() const { return badge_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void setChecking(bool checking);
    void applyLook(bool animated);

    TaskPtr task_;
    QPointer<ModelContext> context_;
    std::function<void()> ding_;
    bool checking_ = false;
    bool selected_ = false;
    bool focused_ = false;
    bool current_ = false;
    CheckCircle* circle_;
    ClampedText* title_;
    PriorityBadge* badge_;
};

} // namespace quillet
