#pragma once
#include "model/record.h"
#include <memory>

namespace quillet {

// The mark that the daily `dailyID` was done on the start-of-day `day`.
class DailyCheck : public Record {
public:
    enum Field { DailyIdField, DayField };

    DailyCheck(const QUuid& dailyID, const QDateTime& day);
    // A record as stored: its values, one per column in schema order; with none, every field
    // at its default.
    struct FromStore {
        std::vector<FieldValue> values;
    };
    explicit DailyCheck(FromStore row);

    static const Entity& entity();

    QUuid dailyID() const { return uuidField(DailyIdField); }
    QDateTime day() const { return dateField(DayField); }

    void setDailyID(const QUuid& v) { setField(DailyIdField, v); }
    void setDay(const QDateTime& v) { setField(DayField, v); }
};

using CheckPtr = std::shared_ptr<DailyCheck>;
using CheckList = std::vector<CheckPtr>;

} // namespace quillet
