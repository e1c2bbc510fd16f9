#pragma once
#include "views/plan/plan_button.h"
#include "views/tab_page.h"
#include <QPointer>
#include <optional>
#include <unordered_set>

class QHBoxLayout;
class QScrollArea;

namespace quillet {

class CardFlights;
class DayColumn;
class FollowUpSheet;
class TaskEditor;
class PageHeader;

// The Week tab: "This week" with its date range and the two plan buttons, then the board of
// the Unplanned column and the six work-day columns, scrolled to today's column when shown.
class WeekView : public TabPage {
    Q_OBJECT
public:
    explicit WeekView(QWidget* parent = nullptr);

    void setState(const ShellState& state, ModelContext& context) override;

    PageHeader* header() const { return header_; }
    PlanButton* spreadButton() const { return spread_; }
    PlanButton* replanButton() const { return replan_; }
    QScrollArea* board() const { return board_; }
    std::vector<DayColumn*> columns() const { return columns_; }
    qreal columnWidth() const;
    // The cards flying to their new places after a change.
    CardFlights* flights() const { return flights_; }

    // Opens the task editor or the follow-up sheet for a task (over the window).
    void edit(const TaskPtr& task);
    void followUp(const TaskPtr& task);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void layoutColumns();
    void scrollToToday();
    void showMenu(const TaskPtr& task, const QPoint& at);

    std::optional<ShellState> state_;
    QPointer<ModelContext> context_;
    PageHeader* header_;
    PlanButton* replan_;
    PlanButton* spread_;
    QScrollArea* board_;
    QWidget* content_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    std::vector<DayColumn*> columns_;
    CardFlights* flights_ = nullptr;
    // Tasks moved by a drop on the board: the next change shows them where they were dropped.
    std::unordered_set<const TodoTask*> placedByHand_;
    bool dragging_ = false;
    bool pending_ = false; // a state arrived while a card was being dragged
    bool scrolled_ = false;
    QPointer<TaskEditor> editing_;
    QPointer<FollowUpSheet> followingUp_;
};

} // namespace quillet
