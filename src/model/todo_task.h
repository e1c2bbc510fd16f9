#pragma once
#include "model/record.h"
#include <memory>

namespace quillet {

// A task of the weekly plan. Several records may share one `id`.
class TodoTask : public Record {
public:
    enum Field {
        IdField,
        TitleField,
        PriorityField,
        DayField,
        FirstDayField,
        ListedAtField,
        CompletedAtField,
        DroppedAtField
    };

    // A new task, not yet in any context. Priority is clamped into 1 … 10 here (and only here);
    // firstDay starts as `day`.
    TodoTask(const QString& title = QString(), qint64 priority = 5,
             const std::optional<QDateTime>& day = std::nullopt,
             const QDateTime& now = QDateTime::currentDateTime());
    // A record as stored: its values, one per column in schema order; with none, every field
    // at its default.
    struct FromStore {
        std::vector<FieldValue> values;
    };
    explicit TodoTask(FromStore row);

    static const Entity& entity();

    QUuid id() const { return uuidField(IdField); }
    QString title() const { return textField(TitleField); }
    qint64 priority() const { return integerField(PriorityField); }
    std::optional<QDateTime> day() const { return optionalDateField(DayField); }
    std::optional<QDateTime> firstDay() const { return optionalDateField(FirstDayField); }
    QDateTime listedAt() const { return dateField(ListedAtField); }
    std::optional<QDateTime> completedAt() const { return optionalDateField(CompletedAtField); }
    std::optional<QDateTime> droppedAt() const { return optionalDateField(DroppedAtField); }

    void setId(const QUuid& v) { setField(IdField, v); }
    void setTitle(const QString& v) { setField(TitleField, v); }
    void setPriority(qint64 v) { setField(PriorityField, v); } // not clamped
    void setDay(const std::optional<QDateTime>& v) { setField(DayField, fromOptional(v)); }
    void setFirstDay(const std::optional<QDateTime>& v) {
        setField(FirstDayField, fromOptional(v));
    }
    void setListedAt(const QDateTime& v) { setField(ListedAtField, v); }
    void setCompletedAt(const std::optional<QDateTime>& v) {
        setField(CompletedAtField, fromOptional(v));
    }
    void setDroppedAt(const std::optional<QDateTime>& v) {
        setField(DroppedAtField, fromOptional(v));
    }

    // Done: completedAt is set. Open: neither completed nor dropped.
    bool isDone() const { return std::holds_alternative<QDateTime>(field(CompletedAtField)); }
    bool isOpen() const {
        return !isDone() && !std::holds_alternative<QDateTime>(field(DroppedAtField));
    }

    // Checks the task off at `at`, planning an unplanned task on that moment's day; or reopens a
    // done task (its day stays).
    void toggle(const QDateTime& at);
    // Plans the task on a day, or returns it to Unplanned (none) as the newest entry there.
    // firstDay follows the task while it is unset or not yet past (judged against `now`), and
    // stays once it lies in the past.
    void move(const std::optional<QDateTime>& to,
              const QDateTime& now = QDateTime::currentDateTime());
};

using TaskPtr = std::shared_ptr<TodoTask>;
using TaskList = std::vector<TaskPtr>;

} // namespace quillet
