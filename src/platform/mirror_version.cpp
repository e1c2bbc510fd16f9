/*
 * Gives each record a version that merges field by field, and turns that version into one line of
 * JSON and back. A Stamp (time, author) marks each field and any deletion. Stamps taken from the
 * earlier format carry the legacy mark, and replaces() lets a field stamped on its own win over
 * them whatever the times. mergeVersion applies replaces() to each field and keeps the later
 * deletion, so versions from any device settle alike. encodeVersion writes the most common stamp
 * once, and decodeVersion rebuilds each field's stamp from it and rejects any malformed object.
 */
#include "platform/mirror_version.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/store_date.h"
#include "model/title_limit.h"
#include "model/todo_task.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <cmath>
#include <map>
#include <variant>

namespace quillet {

namespace {

// A value's JSON text, to order values whose stamps are equal (which never happens between
// two devices' own changes, but must settle alike everywhere should it).
QByteArray textOf(const QJsonValue& value) {
    // The value is wrapped in an array because a QJsonDocument holds only an array or an object;
    // the compact text then gives a fixed order for any two values.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

QJsonArray stampArray(const Stamp& stamp) {
    return QJsonArray{stamp.time, stamp.author};
}

// Accepts only a two-element array of a number and a text; anything else gives none, and
// decodeVersion then rejects the whole version.
std::optional<Stamp> stampFrom(const QJsonValue& value) {
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 2 || !array[0].isDouble() || !array[1].isString())
        return std::nullopt;
    return Stamp{array[0].toInteger(), array[1].toString()};
}

// What an earlier build's one time per record is marked with in a stamp's author.
const QString legacyMark = QStringLiteral("legacy:");

// Whether `theirs` replaces `mine`: a field stamped on its own over one stamped with its record,
// else the later, else (equal stamps, which never happens between two devices' own changes but
// must settle alike everywhere should it) the greater value.
bool replaces(const FieldVersion& theirs, const FieldVersion& mine) {
    // Differing kinds settle by kind alone: a legacy field at time 2000 is replaced by an
    // own-stamped one at 1000, and an own-stamped field is never replaced by a legacy one.
    if (mine.stamp.isLegacy() != theirs.stamp.isLegacy()) return mine.stamp.isLegacy();
    // With equal stamps, equal values never count as a change, so mergeVersion reports nothing.
    // Otherwise the greater text wins on both sides, whichever version merges into which.
    if (mine.stamp == theirs.stamp)
        return !sameField(mine.value, theirs.value) && textOf(mine.value) < textOf(theirs.value);
    return mine.stamp < theirs.stamp;
}

} // namespace

bool Stamp::isLegacy() const {
    return author.startsWith(legacyMark);
}

// An author that already carries the mark is kept as it is, so marking twice yields the same
// stamp.
Stamp legacyStamp(qint64 time, const QString& author) {
    return {time, author.startsWith(legacyMark) ? author : legacyMark + author};
}

// Starts from the default stamp (time 0, empty author), which is returned when the version has
// neither fields nor a deletion. Legacy stamps compare by time like any other.
Stamp RecordVersion::latest() const {
    Stamp last;
    for (const FieldVersion& field : fields)
        if (last < field.stamp) last = field.stamp;
    if (deleted && last < *deleted) last = *deleted;
    return last;
}

// A field stamped equal to the deletion keeps the record alive: with a deletion at 500 and a field
// at 500, the record is not deleted.
bool RecordVersion::isDeleted() const {
    if (!deleted) return false;
    for (const FieldVersion& field : fields)
        if (!(field.stamp < *deleted)) return false;
    return true;
}

// Fields compare by sameField, so a number stored as 1 equals one stored as 1.0. The legacy name
// counts here even though merging ignores it.
bool RecordVersion::operator==(const RecordVersion& other) const {
    if (name != other.name || entity != other.entity || deleted != other.deleted ||
        legacyName != other.legacyName || fields.size() != other.fields.size())
        return false;
    for (size_t i = 0; i < fields.size(); ++i)
        if (!(fields[i].stamp == other.fields[i].stamp) ||
            !sameField(fields[i].value, other.fields[i].value))
            return false;
    return true;
}

// Only time is checked, not author. A caller passes its clock plus stampLeadMs to reject stamps
// from the future.
bool stampedBy(const RecordVersion& version, qint64 latest) {
    for (const FieldVersion& field : version.fields)
        if (field.stamp.time > latest) return false;
    return !version.deleted || version.deleted->time <= latest;
}

// Both versions are assumed to name the same record. Only the stamps decide the outcome.
bool mergeVersion(RecordVersion& into, const RecordVersion& incoming) {
    bool changed = false;
    // The first legacy name learned is kept, and a later one never overwrites it.
    if (into.legacyName.isEmpty()) into.legacyName = incoming.legacyName;
    if (into.fields.empty() && !incoming.fields.empty()) {
        into.fields = incoming.fields;
        changed = true;
    } else if (into.fields.size() == incoming.fields.size()) {
        for (size_t i = 0; i < into.fields.size(); ++i) {
            FieldVersion& mine = into.fields[i];
            const FieldVersion& theirs = incoming.fields[i];
            if (replaces(theirs, mine)) {
                mine = theirs;
                changed = true;
            }
        }
    }
    // Deletions compare by Stamp order alone, with no legacy rule, since a deletion's time is
    // exact either way.
    if (incoming.deleted && (!into.deleted || *into.deleted < *incoming.deleted)) {
        into.deleted = incoming.deleted;
        changed = true;
    }
    return changed;
}

QJsonValue fieldToJson(const FieldValue& value) {
    return std::visit(
        [](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return QJsonValue(QJsonValue::Null);
            else if constexpr (std::is_same_v<V, QUuid>)
                return QJsonValue(v.toString(QUuid::WithoutBraces));
            else if constexpr (std::is_same_v<V, QString>)
                return QJsonValue(v);
            else if constexpr (std::is_same_v<V, qint64>)
                return QJsonValue(v);
            else
                return QJsonValue(toStoreSeconds(v));
        },
        value);
}

// A missing or null value fits every column as the empty value.
std::optional<FieldValue> fieldFromJson(const QJsonValue& v, ColumnType type) {
    if (v.isUndefined() || v.isNull()) return FieldValue();
    switch (type) {
    case ColumnType::Uuid: {
        if (!v.isString()) return std::nullopt;
        const QUuid uuid = QUuid::fromString(v.toString());
        // QUuid::fromString yields the null id on failure, so a null result passes only when the
        // text is exactly the null id without braces.
        if (uuid.isNull() && v.toString() != QUuid().toString(QUuid::WithoutBraces))
            return std::nullopt;
        return FieldValue(uuid);
    }
    case ColumnType::Text:
        if (!v.isString()) return std::nullopt;
        return FieldValue(boundedTitle(v.toString()));
    case ColumnType::Integer: {
        const double d = v.toDouble();
        // A number with a fraction, such as 2.5, is rejected for an integer column, as is any
        // non-number.
        if (!v.isDouble() || std::trunc(d) != d) return std::nullopt;
        return FieldValue(v.toInteger());
    }
    case ColumnType::Date:
        if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
        if (const auto date = fromStoreSeconds(v.toDouble(), Qt::UTC)) return FieldValue(*date);
        return FieldValue(); // beyond any calendar: none, as the store reads it
    }
    return std::nullopt;
}

// Two numbers count as the same when their values as doubles are equal.
bool sameField(const QJsonValue& a, const QJsonValue& b) {
    if (a.isDouble() && b.isDouble()) return a.toDouble() == b.toDouble();
    return a == b;
}

// The value count must match the entity's columns, and the id must be a non-empty text. Otherwise
// the name is empty.
QString recordName(int entity, const std::vector<QJsonValue>& values) {
    auto id = [&](size_t i) {
        return i < values.size() && values[i].isString() ? values[i].toString() : QString();
    };
    if (entity == TodoTask::entity().number && values.size() == TodoTask::entity().columns.size())
        return id(0).isEmpty() ? QString() : QStringLiteral("t.") + id(0);
    if (entity == DailyTask::entity().number && values.size() == DailyTask::entity().columns.size())
        return id(0).isEmpty() ? QString() : QStringLiteral("d.") + id(0);
    if (entity == DailyCheck::entity().number &&
        values.size() == DailyCheck::entity().columns.size()) {
        if (id(0).isEmpty()) return {};
        // The day uses 17 significant digits, so distinct doubles get distinct names; 1700000000
        // becomes "1700000000". A day that is not a number becomes "none".
        const QString day = values[1].isDouble() ? QString::number(values[1].toDouble(), 'g', 17)
                                                 : QStringLiteral("none");
        return QStringLiteral("c.%1.%2").arg(id(0), day);
    }
    return {};
}

// For identity "t.abc", the names "t.abc" and "t.abc~7" fit, while "t.abc~" and "t.abcd" do not.
bool nameFits(const QString& name, const QString& identity) {
    return name == identity || (name.size() > identity.size() + 1 && name.startsWith(identity) &&
                                name[identity.size()] == QLatin1Char('~'));
}

// For identity "t.abc" and row 7 this gives "t.abc~7".
QString duplicateName(const QString& identity, qint64 pk) {
    return identity + QLatin1Char('~') + QString::number(pk);
}

QByteArray encodeVersion(const RecordVersion& version) {
    QJsonObject object;
    object.insert(QLatin1String("n"), version.name);
    object.insert(QLatin1String("e"), version.entity);
    if (!version.fields.empty()) {
        // Most records carry one stamp for every field: it is written once, and only the
        // fields changed apart from it carry their own.
        std::map<Stamp, int> counts;
        for (const FieldVersion& field : version.fields)
            ++counts[field.stamp];
        // The map walks stamps in order, and the strict comparison keeps the earliest of equally
        // common stamps, so every device encodes alike. With stamps A, A, B the base is A, and "s"
        // holds [2, B.time, B.author].
        Stamp base = counts.begin()->first;
        int most = 0;
        for (const auto& [stamp, count] : counts)
            if (count > most) {
                most = count;
                base = stamp;
            }
        QJsonArray values;
        QJsonArray others;
        for (size_t i = 0; i < version.fields.size(); ++i) {
            values.append(version.fields[i].value);
            if (!(version.fields[i].stamp == base))
                others.append(QJsonArray{qint64(i), version.fields[i].stamp.time,
                                         version.fields[i].stamp.author});
        }
        object.insert(QLatin1String("v"), values);
        object.insert(QLatin1String("t"), base.time);
        object.insert(QLatin1String("a"), base.author);
        if (!others.isEmpty()) object.insert(QLatin1String("s"), others);
    }
    // A version with only a deletion has no "v", "t" or "a" keys.
    if (version.deleted) object.insert(QLatin1String("d"), stampArray(*version.deleted));
    if (!version.legacyName.isEmpty()) object.insert(QLatin1String("o"), version.legacyName);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Text that fails to parse, or that parses as something other than an object, gives none.
std::optional<RecordVersion> decodeVersion(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return decodeVersion(document.object());
}

std::optional<RecordVersion> decodeVersion(const QJsonObject& object) {
    RecordVersion version;
    const QJsonValue name = object.value(QLatin1String("n"));
    const QJsonValue entity = object.value(QLatin1String("e"));
    // A name must be a non-empty text and the entity a number, or the version is rejected.
    if (!name.isString() || name.toString().isEmpty() || !entity.isDouble()) return std::nullopt;
    version.name = name.toString();
    version.entity = entity.toInt();
    const QJsonValue values = object.value(QLatin1String("v"));
    if (values.isArray()) {
        const QJsonValue time = object.value(QLatin1String("t"));
        const QJsonValue author = object.value(QLatin1String("a"));
        if (!time.isDouble() || !author.isString()) return std::nullopt;
        const Stamp base{time.toInteger(), author.toString()};
        const QJsonArray array = values.toArray();
        version.fields.reserve(size_t(array.size()));
        // The same bound applies to every text value here, whatever its column.
        for (const QJsonValue& value : array) {
            // A text is a title, or an id far shorter: none longer than a title is kept.
            if (value.isString() && value.toString().size() > titleMaxLength)
                version.fields.push_back({boundedTitle(value.toString()), base});
            else
                version.fields.push_back({value, base});
        }
        // A missing "s" gives an empty array, so every field keeps the base stamp. An entry that
        // is malformed or whose index lies outside the fields rejects the whole version.
        for (const QJsonValue& other : object.value(QLatin1String("s")).toArray()) {
            const QJsonArray entry = other.toArray();
            if (entry.size() != 3 || !entry[0].isDouble() || !entry[1].isDouble() ||
                !entry[2].isString())
                return std::nullopt;
            const qint64 index = entry[0].toInteger();
            if (index < 0 || index >= qint64(version.fields.size())) return std::nullopt;
            version.fields[size_t(index)].stamp = {entry[1].toInteger(), entry[2].toString()};
        }
    } else if (!values.isUndefined()) {
        return std::nullopt;
    }
    const QJsonValue deleted = object.value(QLatin1String("d"));
    if (!deleted.isUndefined()) {
        version.deleted = stampFrom(deleted);
        if (!version.deleted) return std::nullopt;
    }
    // A version that has neither fields nor a deletion carries nothing, so it is rejected.
    if (version.fields.empty() && !version.deleted) return std::nullopt;
    // A missing or non-text "o" leaves the legacy name empty.
    version.legacyName = object.value(QLatin1String("o")).toString();
    return version;
}

} // namespace quillet
