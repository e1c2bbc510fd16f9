#pragma once
// Small builders for the rule tests: local days and times, and tasks with chosen fields.
#include "model/todo_task.h"
#include <QDateTime>
#include <QStringList>

namespace quillet::test {

inline QDateTime day(int y, int m, int d) {
    return QDate(y, m, d).startOfDay();
}
inline QDateTime at(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A task listed at `listed`; planned on `on` when given (firstDay the same).
inline TaskPtr task(const QString& title, qint64 priority, const std::optional<QDateTime>& on,
                    const QDateTime& listed) {
    return std::make_shared<TodoTask>(title, priority, on, listed);
}

inline QStringList titles(const TaskList& tasks) {
    QStringList list;
    for (const TaskPtr& t : tasks)
        list << t->title();
    return list;
}

} // namespace quillet::test
