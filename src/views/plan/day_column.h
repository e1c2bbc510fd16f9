#pragma once
#include "model/todo_task.h"
#include "views/plan/task_card.h"
#include <QWidget>
#include <functional>
#include <optional>
#include <unordered_map>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quillet {

class RollingLabel;
class SpringValue;

// Whether two columns are of the same day: both Unplanned (none), or the same day.
bool sameColumnDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);

// One column of the week board: Unplanned (no day) or a work day. Shows its header, its cards
// or the empty box, and takes drops of task id texts.
class DayColumn : public QWidget {
    Q_OBJECT
public:
    // `all` gives every task, where a drop looks for the tasks it names; it is asked only then.
    // The cards of `earlier` (the column this one replaces) whose tasks are still drawn as they
    // were move into this column rather than being made again; when it was of the same day,
    // this column's list also keeps its place.
    DayColumn(std::optional<QDateTime> day, QDateTime today, const TaskList& tasks,
              std::function<TaskList()> all, const TaskCard::Actions& actions,
              DayColumn* earlier = nullptr, QWidget* parent = nullptr);

    const std::optional<QDateTime>& day() const { return day_; }
    bool isToday() const;
    bool isPast() const;
    bool isTargeted() const { return targeted_; }
    // How far the drop outline is drawn, 0 (the column's own) … 1 (a drag over it).
    double outlineAmount() const;
    SpringValue* outlineMotion() const { return outline_; }
    // The count shown in the header; empty when there is none.
    QString countText() const;
    // Rolls the count up from `before`, the count an earlier column of this day showed; nothing
    // when either is empty.
    void rollCountFrom(const QString& before);
    RollingLabel* countLabel() const { return count_; }
    // The empty box's text, or empty while the column has cards.
    QString emptyText() const;
    std::vector<TaskCard*> cards() const;
    // Moves the tasks named by `texts` to this column's day; false when none was named.
    bool acceptDrop(const QStringList& texts);
    // Whether the column already shows exactly this: the same day and today, the same tasks in
    // the same order, each with the title, priority and done state it was drawn with.
    bool shows(const std::optional<QDateTime>& day, const QDateTime& today,
               const TaskList& tasks) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* makeHeader(const TaskList& tasks);
    QWidget* makeEmptyBox();
    void setTargeted(bool targeted);
    // Adds the next cards (at least `batch`) when the column is scrolled near its end; a long
    // column makes its cards as they come into view.
    void addCards(size_t batch);
    // Where the list is scrolled to, or the place it is to keep while it is laid out.
    int scrollPlace() const;

    struct Drawn {
        const TodoTask* task;
        QString title;
        qint64 priority;
        bool done;
        bool operator==(const Drawn&) const = default;
    };
    static std::vector<Drawn> drawn(const TaskList& tasks);
    // Gives the column that replaces this one the cards that can show its tasks as they are
    // now, by task. This column then makes no more cards: it is on its way out.
    std::unordered_map<const TodoTask*, TaskCard*> handOverCards(const std::vector<Drawn>& now);

    std::optional<QDateTime> day_;
    QDateTime today_;
    std::function<TaskList()> all_;
    TaskList tasks_;
    std::vector<Drawn> drawn_;
    TaskCard::Actions actions_;
    // The place in the list that the column of this day had, kept (or as near as the list
    // reaches) until the user scrolls: the list's length settles only as it is laid out.
    std::optional<int> keptPlace_;
    // Cards the first batch makes: as many as the column of this day had made.
    size_t firstBatch_;
    QVBoxLayout* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    RollingLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<TaskCard*> cards_;
    // Cards of the column this one replaced, while the first batch of cards is made.
    std::unordered_map<const TodoTask*, TaskCard*> reusable_;
    SpringValue* outline_;
    bool targeted_ = false;
};

} // namespace quillet
