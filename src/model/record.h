#pragma once
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quillet {

class ModelContext;

enum class ColumnType { Uuid, Text, Integer, Date };

struct Column {
    const char* name; // SQLite column, e.g. "ZTITLE"
    ColumnType type;
};

// The table of one record type: name, entity number and persistent fields in schema order.
struct Entity {
    const char* table;
    int number;
    std::vector<Column> columns;
};

// One stored value: none (NULL), a UUID, text, an integer or an instant.
using FieldValue = std::variant<std::monostate, QUuid, QString, qint64, QDateTime>;

// Base of the persistent record types. Identity is the object itself (its persistent row once
// saved), never its `id` field. Setters tell the owning context, which tracks the changed fields
// so a save writes only those.
class Record {
public:
    virtual ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    const Entity& entity() const { return entity_; }
    const FieldValue& field(int index) const { return values_[size_t(index)]; }
    // The row in the store, 0 until the record has been saved.
    qint64 persistentId() const { return pk_; }
    ModelContext* context() const { return context_; }

protected:
    Record(const Entity& entity, std::vector<FieldValue> defaults);
    // Writes a field; a record in a context marks it changed and notifies the context.
    void setField(int index, FieldValue value);

    QUuid uuidField(int index) const;
    QString textField(int index) const;
    qint64 integerField(int index) const;
    QDateTime dateField(int index) const;
    std::optional<QDateTime> optionalDateField(int index) const;
    static FieldValue fromOptional(const std::optional<QDateTime>& date);

private:
    friend class ModelContext;
    const Entity& entity_;
    std::vector<FieldValue> values_;
    ModelContext* context_ = nullptr;
    qint64 pk_ = 0;
    qint64 version_ = 0; // Z_OPT of the row as last read or written
    quint32 dirty_ = 0;  // bit per field changed since the last save
};

// A name of a record that every store mirrored with its own gives the same record (the
// mirror's record name): empty when none is known, e.g. while the store is not mirrored.
using SharedName = std::function<QString(const Record&)>;

} // namespace quillet
