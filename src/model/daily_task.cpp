/*
 * Defines the ZDAILYTASK table, entity number 2, whose five columns follow the order of the Field
 * enum. A row read from the store with no values gets defaults: an empty id, weekdays 127 and no
 * date.
 */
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

DailyTask::DailyTask(FromStore row)
    : Record(entity(), row.values.empty() ? std::vector<FieldValue>{QUuid(), QString(), qint64(0),
                                                                    qint64(127), QDateTime()}
                                          : std::move(row.values)) {}

DailyTask::DailyTask(const QString& title, qint64 order, const QDateTime& now)
    : Record(entity(), {QUuid::createUuid(), QString(), qint64(0), qint64(127), now}) {
    setTitle(title);
    setOrder(order);
}

} // namespace quillet
