#include "model/daily_task.h"

namespace quillet {

const Entity& DailyTask::entity() {
    static const Entity e{"ZDAILYTASK",
                          2,
                          {{"ZID", ColumnType::Uuid},
                           {"ZTITLE", ColumnType::Text},
                           {"ZORDER", ColumnType::Integer},
                           {"ZWEEKDAYS", ColumnType::Integer},
                           {"ZCREATEDAT", ColumnType::Date}}};
    return e;
}

DailyTask::DailyTask(FromStore)
    : Record(entity(), {QUuid(), QString(), qint64(0), qint64(127), QDateTime()}) {}

DailyTask::DailyTask(const QString& title, qint64 order, const QDateTime& now)
    : Record(entity(), {QUuid::createUuid(), QString(), qint64(0), qint64(127), now}) {
    setTitle(title);
    setOrder(order);
}

} // namespace quillet
