/*
 * Builds a task context menu as a tree of TaskMenuItem values and then turns that tree into a
 * CommandMenu. taskMenuItems chooses the entries: the edit, done-toggle and follow-up group only
 * for a single task, and the Priority and Move to submenus plus Delete for any number of tasks.
 * TaskMenu::perform maps an item's command onto a change applied to every held task, or onto the
 * host's callbacks for editing and follow-ups. makeMenu gives every action a shared copy of the
 * TaskMenu, so the menu keeps working after the original value is gone.
 */
#include "views/plan/task_menu.h"
#include "look/command_menu.h"
#include "model/calendar.h"
#include "model/store_toggles.h"
#include "model/week_rules.h"
#include "presentation/locale_text.h"
#include <QMenu>

namespace quillet {

namespace {
// With the default command and an empty title the result is a divider, as TaskMenuItem::isDivider
// tests.
TaskMenuItem entry(const QString& title, TaskMenuCommand command = TaskMenuCommand::none) {
    TaskMenuItem item;
    item.title = title;
    item.command = command;
    return item;
}
} // namespace

std::vector<TaskMenuItem> taskMenuItems(const TaskList& tasks, const QDateTime& today,
                                        int weekStart) {
    std::vector<TaskMenuItem> items;
    // The single-task group is left out entirely when several tasks (or none) are given.
    if (tasks.size() == 1) {
        const bool done = tasks.front()->isDone();
        items.push_back(entry(QStringLiteral("Edit…"), TaskMenuCommand::edit));
        items.push_back(entry(done ? QStringLiteral("Mark Not Done") : QStringLiteral("Mark Done"),
                              TaskMenuCommand::toggleDone));
        // "Done for Now…" appears only for an open task.
        if (!done)
            items.push_back(entry(QStringLiteral("Done for Now…"), TaskMenuCommand::followUp));
        items.push_back(TaskMenuItem::divider());
    }

    TaskMenuItem priority = entry(QStringLiteral("Priority"));
    // The levels run from 10 down to 1, highest first, each carrying its number in the priority
    // field that perform reads.
    for (qint64 n = 10; n >= 1; --n) {
        TaskMenuItem level = entry(QString::number(n), TaskMenuCommand::setPriority);
        level.priority = n;
        priority.submenu.push_back(level);
    }
    items.push_back(priority);

    TaskMenuItem moveTo = entry(QStringLiteral("Move to"));
    // One target per remaining work day from today; the day at the same instant as today is
    // labelled "Today", the others by weekday name.
    for (const QDateTime& day : remainingWorkDays(today, weekStart)) {
        TaskMenuItem target =
            entry(sameInstant(day, today) ? QStringLiteral("Today")
                                          : dateText(localDate(day), DateParts::weekday),
                  TaskMenuCommand::moveTo);
        target.day = day;
        moveTo.submenu.push_back(target);
    }
    // "Unplanned" comes after a divider and carries no day; perform handles it through unplan.
    moveTo.submenu.push_back(TaskMenuItem::divider());
    moveTo.submenu.push_back(entry(QStringLiteral("Unplanned"), TaskMenuCommand::unplan));
    items.push_back(moveTo);

    items.push_back(TaskMenuItem::divider());
    TaskMenuItem remove = entry(QStringLiteral("Delete"), TaskMenuCommand::remove);
    remove.destructive = true;
    items.push_back(remove);
    return items;
}

TaskMenu::TaskMenu(TaskList tasks, QDateTime today, int weekStart, TaskAction edit,
                   TaskAction followUp, ModelContext& context)
    : tasks_(std::move(tasks)), today_(std::move(today)), weekStart_(weekStart),
      edit_(std::move(edit)), followUp_(std::move(followUp)), context_(&context) {}

void TaskMenu::perform(const TaskMenuItem& item) {
    switch (item.command) {
    case TaskMenuCommand::none:
        break;
    case TaskMenuCommand::edit:
        // perform can be given any item, so the single-task commands check the count again and do
        // nothing for several tasks or when the host supplied no callback.
        if (tasks_.size() == 1 && edit_) edit_(tasks_.front());
        break;
    case TaskMenuCommand::toggleDone:
        if (tasks_.size() == 1) toggleDone(tasks_.front());
        break;
    case TaskMenuCommand::followUp:
        if (tasks_.size() == 1 && followUp_) followUp_(tasks_.front());
        break;
    case TaskMenuCommand::setPriority:
        setPriority(item.priority);
        break;
    case TaskMenuCommand::moveTo:
        // A moveTo item without a day does nothing.
        if (item.day) move(*item.day);
        break;
    case TaskMenuCommand::unplan:
        unplan();
        break;
    case TaskMenuCommand::remove:
        remove();
        break;
    }
}

void TaskMenu::toggleDone(const TaskPtr& task, const QDateTime& now) {
    toggleTaskInStore(task, now);
}

void TaskMenu::setPriority(qint64 priority) {
    for (const auto& task : tasks_)
        task->setPriority(priority);
}

void TaskMenu::move(const QDateTime& to) {
    for (const auto& task : tasks_)
        task->move(to);
}

void TaskMenu::unplan(const QDateTime& now) {
    for (const auto& task : tasks_)
        task->move(std::nullopt, now);
}

void TaskMenu::remove() {
    // Nothing is deleted once the context has been destroyed and the QPointer is null.
    if (!context_) return;
    for (const auto& task : tasks_)
        context_->remove(task);
}

namespace {
// Walks the item tree recursively: a divider becomes a separator, a submenu becomes a nested menu
// filled by this same function, and anything else becomes an action whose lambda holds a copy of
// the item and of the shared owner.
void addItems(CommandMenu* menu, const std::vector<TaskMenuItem>& items,
              const std::shared_ptr<TaskMenu>& owner) {
    for (const TaskMenuItem& item : items) {
        if (item.isDivider()) {
            menu->addSeparator();
        } else if (item.isSubmenu()) {
            addItems(menu->addSubmenu(item.title), item.submenu, owner);
        } else {
            QAction* action = menu->addAction(item.title);
            CommandMenu::markDestructive(action, item.destructive);
            QObject::connect(action, &QAction::triggered, menu,
                             [owner, item] { owner->perform(item); });
        }
    }
}
} // namespace

QMenu* TaskMenu::makeMenu(QWidget* parent) const {
    auto* menu = new CommandMenu(parent);
    // Gone once closed; an action chosen in it has already run by the time the deletion does.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The menu's actions outlive this value: they share a copy of it.
    addItems(menu, items(), std::make_shared<TaskMenu>(*this));
    // The caller pops the menu up; it deletes itself after it hides.
    return menu;
}

} // namespace quillet
