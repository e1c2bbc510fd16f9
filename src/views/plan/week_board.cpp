/*
 * Helpers for the week board: column width from the available width, header and column texts,
 * wheel routing, and the drag round trip in which dragText names a task and tasksNamedBy and
 * dropOnColumn find and move the tasks a drop names.
 */
#include "views/plan/week_board.h"
#include "presentation/locale_text.h"
#include <algorithm>

namespace quillet {

qreal boardColumnWidth(qreal width) {
    const qreal gaps = boardColumnGap * (boardColumns - 1);
    // At width 1524 the columns get (1524 − 80 − 72) / 7 = 196; at 1700 about 221; any narrower
    // width clamps to 196.
    return std::max((width - 2 * boardSidePadding - gaps) / boardColumns, boardMinColumnWidth);
}

QString boardRangeText(const DateInterval& week) {
    return weekRangeText(week, DateParts::monthDay);
}

QString columnCountText(const std::optional<QDateTime>& day, const TaskList& tasks) {
    if (tasks.empty()) return {};
    if (!day) return QString::number(tasks.size());
    // Done means a completion time is set; 2 done of 5 gives "2/5".
    const auto done = std::count_if(tasks.begin(), tasks.end(),
                                    [](const TaskPtr& task) { return bool(task->completedAt()); });
    return QString::number(done) + QLatin1Char('/') + QString::number(tasks.size());
}

QString emptyColumnText(const std::optional<QDateTime>& day, const QDateTime& today) {
    if (!day) return QStringLiteral("Everything's planned");
    // Days before today read "Nothing planned"; today and later read "Free day".
    if (isBefore(*day, today)) return QStringLiteral("Nothing planned");
    return QStringLiteral("Free day");
}

bool scrollsBoard(const QWheelEvent& wheel) {
    const QPoint delta = wheel.angleDelta();
    // When the sideways and vertical amounts are equal, the turn scrolls the column.
    return (wheel.modifiers() & Qt::ShiftModifier) || qAbs(delta.x()) > qAbs(delta.y());
}

QString dragText(const TodoTask& task) {
    return task.id().toString(QUuid::WithoutBraces).toUpper();
}

TaskList tasksNamedBy(const QStringList& texts, const TaskList& all) {
    TaskList named;
    for (const auto& task : all)
        if (texts.contains(dragText(*task), Qt::CaseSensitive)) named.push_back(task);
    return named;
}

bool dropOnColumn(const QStringList& texts, const TaskList& all,
                  const std::optional<QDateTime>& day, const QDateTime& now) {
    const TaskList named = tasksNamedBy(texts, all);
    for (const auto& task : named)
        task->move(day, now);
    // Texts that name no task are ignored; only when none match is the drop refused.
    return !named.empty();
}

} // namespace quillet
