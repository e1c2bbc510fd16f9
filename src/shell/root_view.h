#pragma once
#include "presentation/planner.h"
#include <QWidget>

namespace quillet {

class NoticeBar;
class WindowShell;
class ReviewSheet;

// The content of the main window: the window shell over the planner's state, and the review
// sheet, held open while leftovers exist.
class RootView : public QWidget {
    Q_OBJECT
public:
    explicit RootView(ModelContext& context, const QDateTime& today = QDateTime(),
                      QWidget* parent = nullptr);

    Planner* planner() const { return planner_; }
    WindowShell* shell() const { return shell_; }
    ReviewSheet* reviewSheet() const { return review_; }
    NoticeBar* notices() const { return notices_; }
    const TaskList& leftovers() const { return planner_->state().leftovers; }
    const TaskList& todaysTasks() const { return planner_->state().todaysTasks; }
    const std::optional<DailyBadge>& dailyBadge() const { return planner_->state().dailyBadge; }
    QDateTime today() const { return planner_->today(); }

    void setToday(const QDateTime& today) { planner_->setToday(today); }
    void setContext(ModelContext& context) { planner_->setContext(context); }

public slots:
    // Re-reads the lists and settings and recomputes everything derived from them.
    void evaluate() { planner_->evaluate(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the review over the window while leftovers exist (once the window is on screen).
    void presentReview(const ShellState& state);

    Planner* planner_;
    WindowShell* shell_;
    ReviewSheet* review_;
    NoticeBar* notices_;
    bool starting_ = false; // shown, waiting for the first frame
    bool started_ = false;  // the first frame is on screen
};

} // namespace quillet
