#pragma once
#include "model/model_context.h"
#include <QPointer>
#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace quillet {

// What a task menu item does.
enum class TaskMenuCommand {
    none,
    edit,
    toggleDone,
    followUp,
    setPriority,
    moveTo,
    unplan,
    remove
};

// One entry of a task menu: an action, a divider (empty title, no command) or a submenu.
struct TaskMenuItem {
    QString title;
    TaskMenuCommand command = TaskMenuCommand::none;
    qint64 priority = 0;          // setPriority
    std::optional<QDateTime> day; // moveTo
    bool destructive = false;
    std::vector<TaskMenuItem> submenu;

    bool isDivider() const { return title.isEmpty() && submenu.empty(); }
    bool isSubmenu() const { return !submenu.empty(); }
    static TaskMenuItem divider() { return {}; }
};

// The items of the menu for these tasks: the single-task group (edit, done state, follow-up),
// "Priority", "Move to" with the remaining work days from `today`, and "Delete".
std::vector<TaskMenuItem> taskMenuItems(const TaskList& tasks, const QDateTime& today,
                                        int weekStart);

// The context menu of one or more tasks. It changes the tasks through the task rules and
// deletes through the context; editing and follow-ups are the host's, through its callbacks.
class TaskMenu {
public:
    using TaskAction = std::function<void(const TaskPtr&)>;
    // `weekStart` is the planning day the "Move to" days follow (1 Sunday … 7 Saturday).
    TaskMenu(TaskList tasks, QDateTime today, int weekStart, TaskAction edit, TaskAction followUp,
             ModelContext& context);

    const TaskList& tasks() const { return tasks_; }
    std::vector<TaskMenuItem> items() const { return taskMenuItems(tasks_, today_, weekStart_); }
    // Runs one item of items().
    void perform(const TaskMenuItem& item);

    void toggleDone(const TaskPtr& task, const QDateTime& now = QDateTime::currentDateTime());
    void setPriority(qint64 priority);
    void move(const QDateTime& to);
    void unplan(const QDateTime& now = QDateTime::currentDateTime());
    void remove();

    // A QMenu with these items (submenus included) that deletes itself once closed; the host
    // pops it up.
    QMenu* makeMenu(QWidget* parent = nullptr) const;

private:
    TaskList tasks_;
    QDateTime today_;
    int weekStart_;
    TaskAction edit_;
    TaskAction followUp_;
    QPointer<ModelContext> context_;
};

} // namespace quillet
