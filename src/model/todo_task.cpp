#include "model/todo_task.h"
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

TodoTask::TodoTask(FromStore)
    : Record(entity(), {QUuid(), QString(), qint64(5), {}, {}, QDateTime(), {}, {}}) {}

TodoTask::TodoTask(const QString& title, qint64 priority, const std::optional<QDateTime>& day,
                   const QDateTime& now)
    : Record(entity(), {QUuid::createUuid(), QString(), qint64(5), {}, {}, now, {}, {}}) {
    setTitle(title);
    setPriority(std::clamp<qint64>(priority, 1, 10));
    setDay(day);
    setFirstDay(day);
}

} // namespace quillet
