/*
 * Stores record field values and turns variant slots into typed values, falling back to a default
 * when a slot holds another alternative.
 */
#include "model/record.h"
#include "model/model_context.h"

namespace quillet {

Record::Record(const Entity& entity, std::vector<FieldValue> defaults)
    : entity_(entity), values_(std::move(defaults)) {}

Record::~Record() = default;

void Record::setField(int index, FieldValue value) {
    auto& slot = values_[size_t(index)];
    // Writing an equal value neither marks the field nor notifies the context.
    if (slot == value) return;
    slot = std::move(value);
    if (context_) {
        // One bit per field index in a 32-bit mask, so tracking covers indexes 0 to 31. A record
        // not yet in a context keeps no marks.
        dirty_ |= 1u << index;
        context_->recordChanged(this);
    }
}

QUuid Record::uuidField(int index) const {
    const auto* v = std::get_if<QUuid>(&field(index));
    return v ? *v : QUuid();
}
QString Record::textField(int index) const {
    const auto* v = std::get_if<QString>(&field(index));
    return v ? *v : QString();
}
qint64 Record::integerField(int index) const {
    const auto* v = std::get_if<qint64>(&field(index));
    // A slot holding another type, e.g. none, reads as 0.
    return v ? *v : 0;
}
QDateTime Record::dateField(int index) const {
    const auto* v = std::get_if<QDateTime>(&field(index));
    return v ? *v : QDateTime();
}
std::optional<QDateTime> Record::optionalDateField(int index) const {
    const auto* v = std::get_if<QDateTime>(&field(index));
    return v ? std::optional<QDateTime>(*v) : std::nullopt;
}
FieldValue Record::fromOptional(const std::optional<QDateTime>& date) {
    // An absent date is stored as monostate, that is NULL.
    return date ? FieldValue(*date) : FieldValue();
}

} // namespace quillet
