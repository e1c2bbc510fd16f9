/*
 * Gives each TaskCard widget an accessibility interface through a factory that Qt's accessibility
 * system asks by class name. The card shows up as a list item named from its task, with a press
 * action that calls the card's edit and a menu action that calls showMenu.
 * installTaskCardAccessibility registers the factory through a function-local static, so repeated
 * calls register it only once.
 */
#include "views/plan/task_card_accessible.h"
#include "model/todo_task.h"
#include "views/plan/task_card.h"
#include <QAccessible>
#include <QAccessibleWidget>

namespace quillet {

namespace {

class TaskCardAccessible : public QAccessibleWidget {
public:
    explicit TaskCardAccessible(TaskCard* card) : QAccessibleWidget(card, QAccessible::ListItem) {}

    TaskCard* card() const { return static_cast<TaskCard*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // Only the name comes from the task; every other text kind falls back to the plain widget
        // behaviour.
        if (t == QAccessible::Name) return taskCardAccessibleName(*card()->task());
        return QAccessibleWidget::text(t);
    }

    // Pressing is what a double click does: open the editor.
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction())
            card()->edit();
        else if (name == showMenuAction())
            card()->showMenu();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* taskCardFactory(const QString& className, QObject* object) {
    // The match is on the exact class name, so a subclass reporting its own class name gets no
    // interface here; nullptr lets Qt try its other factories.
    if (className == QLatin1String(TaskCard::staticMetaObject.className()) && object)
        return new TaskCardAccessible(static_cast<TaskCard*>(object));
    return nullptr;
}

} // namespace

void installTaskCardAccessibility() {
    // The comma expression runs installFactory inside the static's initializer, which C++ runs
    // once, on the first call, and skips on every later call.
    static const bool installed = (QAccessible::installFactory(taskCardFactory), true);
    Q_UNUSED(installed);
}

QString taskCardAccessibleName(const TodoTask& task) {
    // Example: title "Water plants", priority 3 and done give "Water plants, priority 3, done".
    return task.title() + QStringLiteral(", priority ") + QString::number(task.priority()) +
           (task.isDone() ? QStringLiteral(", done") : QStringLiteral(", not done"));
}

} // namespace quillet
