/*
 * Defines the stored columns of a task and keeps its day, firstDay, listedAt and completedAt
 * consistent through toggle and move.
 */
#include "model/todo_task.h"
#include "model/calendar.h"
#include <algorithm>

namespace quillet {

const Entity& TodoTask::entity() {
    static const Entity e{"ZTODOTASK",
                          1,
                          {{"ZID", ColumnType::Uuid},
                           {"ZTITLE", ColumnType::Text},
                           {"ZPRIORITY", ColumnType::Integer},
                           {"ZDAY", ColumnType::Date},
                           {"ZFIRSTDAY", ColumnType::Date},
                           {"ZLISTEDAT", ColumnType::Date},
                           {"ZCOMPLETEDAT", ColumnType::Date},
                           {"ZDROPPEDAT", ColumnType::Date}}};
    return e;
}

// An empty row takes the defaults: a null id, an empty title, priority 5 and an invalid listedAt.
TodoTask::TodoTask(FromStore row)
    : Record(
          entity(),
          row.values.empty()
              ? std::vector<FieldValue>{QUuid(), QString(), qint64(5), {}, {}, QDateTime(), {}, {}}
              : std::move(row.values)) {}

TodoTask::TodoTask(const QString& title, qint64 priority, const std::optional<QDateTime>& day,
                   const QDateTime& now)
    : Record(entity(), {QUuid::createUuid(), QString(), qint64(5), {}, {}, now, {}, {}}) {
    setTitle(title);
    setPriority(std::clamp<qint64>(priority, 1, 10));
    setDay(day);
    setFirstDay(day);
}

void TodoTask::toggle(const QDateTime& at) {
    if (isDone()) {
        setCompletedAt(std::nullopt);
        return;
    }
    setCompletedAt(at);
    // An unplanned task checked off at 14:00 on a Tuesday is planned on that Tuesday's start
    // through move, which may also carry firstDay along.
    if (!day()) move(startOfDay(at), at);
}

void TodoTask::move(const std::optional<QDateTime>& to, const QDateTime& now) {
    setDay(to);
    if (!to) setListedAt(now);
    const auto first = firstDay();
    // firstDay follows while it is unset or not before today's start; once in the past it stays,
    // e.g. firstDay Monday, now Wednesday, a move to Friday keeps Monday.
    if (!first || compareInstants(*first, startOfDay(now)) >= 0) setFirstDay(to);
}

} // namespace quillet
