#pragma once
#include "model/record.h"
#include <memory>

namespace quillet {

// A repeating daily habit. `weekdays` has bit w-1 set for calendar weekday w (1 Sunday … 7
// Saturday); 127 means every day.
class DailyTask : public Record {
public:
    enum Field { IdField, TitleField, OrderField, WeekdaysField, CreatedAtField };

    DailyTask(const QString& title = QString(), qint64 order = 0,
              const QDateTime& now = QDateTime::currentDateTime());
    // A record as stored: its values, one per column in schema order; with none, every field
    // at its default.
    struct FromStore {
        std::vector<FieldValue> values;
    };
    explicit DailyTask(FromStore row);

    static const Entity& entity();

    QUuid id() const { return uuidField(IdField); }
    QString title() const { return textField(TitleField); }
    qint64 order() const { return integerField(OrderField); }
    qint64 weekdays() const { return integerField(WeekdaysField); }
    QDateTime createdAt() const { return dateField(CreatedAtField); }

    void setId(const QUuid& v) { setField(IdField, v); }
    void setTitle(const QString& v) { setField(TitleField, v); }
    void setOrder(qint64 v) { setField(OrderField, v); }
    void setWeekdays(qint64 v) { setField(WeekdaysField, v); }
    void setCreatedAt(const QDateTime& v) { setField(CreatedAtField, v); }

    // A short text for `weekdays` ("Every day", "Weekends", "Weekdays" or the day names).
    QString repeatSummary() const;
};

using DailyPtr = std::shared_ptr<DailyTask>;
using DailyList = std::vector<DailyPtr>;

} // namespace quillet
