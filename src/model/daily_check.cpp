#include "model/daily_check.h"

namespace quillet {

const Entity& DailyCheck::entity() {
    static const Entity e{
        "ZDAILYCHECK", 3, {{"ZDAILYID", ColumnType::Uuid}, {"ZDAY", ColumnType::Date}}};
    return e;
}

DailyCheck::DailyCheck(FromStore)
    : Record(entity(), {QUuid::createUuid(), QDateTime::currentDateTime()}) {}

DailyCheck::DailyCheck(const QUuid& dailyID, const QDateTime& day)
    : Record(entity(), {QUuid::createUuid(), QDateTime::currentDateTime()}) {
    setDailyID(dailyID);
    setDay(day);
}

} // namespace quillet
