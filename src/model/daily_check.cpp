#include "model/daily_check.h"

namespace quillet {

const Entity& DailyCheck::entity() {
    static const Entity e{
        "ZDAILYCHECK", 3, {{"ZDAILYID", ColumnType::Uuid}, {"ZDAY", ColumnType::Date}}};
    return e;
}

// Filled by the store at once: no id to draw or clock to read.
DailyCheck::DailyCheck(FromStore row)
    : Record(entity(), row.values.empty() ? std::vector<FieldValue>{QUuid(), QDateTime()}
                                          : std::move(row.values)) {}

DailyCheck::DailyCheck(const QUuid& dailyID, const QDateTime& day)
    : Record(entity(), {QUuid::createUuid(), QDateTime::currentDateTime()}) {
    setDailyID(dailyID);
    setDay(day);
}

} // namespace quillet
