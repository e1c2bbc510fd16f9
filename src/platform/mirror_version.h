#pragma once
#include "model/record.h"
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

namespace quillet {

// When a change was made (ms since 1970 UTC) and by which device; the device breaks ties.
struct Stamp {
    qint64 time = 0;
    QString author;
    bool operator<(const Stamp& other) const {
        return time != other.time ? time < other.time : author < other.author;
    }
    bool operator==(const Stamp& other) const = default;
    // Whether it stands for the one time per record that an earlier build's mirror file kept
    // (see legacyStamp).
    bool isLegacy() const;
};

// The stamp of a field taken from an earlier build's mirror, which kept one time per record:
// the time of the record's last change, whichever field it changed. Such a field may be older
// than its stamp says, so a field stamped by this format (each field at its own change) wins
// over it whatever the times; among themselves they go by time. A deletion's time is exact
// either way.
Stamp legacyStamp(qint64 time, const QString& author);

// One field of a record as the mirror carries it: its value (see fieldToJson) and its last
// change.
struct FieldVersion {
    QJsonValue value;
    Stamp stamp;
};

// What one device knows of one record: each field with its last change, and when the record
// was last deleted. Versions merge field by field (mergeVersion), so a change of one field
// never undoes a change of another, and merging is the same whatever the order and however
// often a version comes.
struct RecordVersion {
    QString name; // the same on every device (see recordName)
    int entity = 0;
    std::vector<FieldVersion> fields; // in column order; empty when no field is known
    std::optional<Stamp> deleted;
    // The record's name in an earlier build's mirror file, where a device knew it: a deletion
    // that file holds names no fields, and finds its record through this name.
    QString legacyName;

    // The latest stamp of any field or of the deletion.
    Stamp latest() const;
    // Deleted and not changed since: between a deletion and an edit the later wins.
    bool isDeleted() const;
    bool operator==(const RecordVersion& other) const;
};

// How far ahead of this computer's clock a change may be stamped. The clocks of computers that
// share a folder agree within minutes; a day also spares a clock set to the wrong zone. A later
// stamp is no real change (a damaged or crafted file): taken in, it would win over every change
// made before its time, which may be decades away.
inline constexpr qint64 stampLeadMs = 24 * 60 * 60 * 1000;
// Whether no stamp of `version` is later than `latest` (ms since 1970 UTC).
bool stampedBy(const RecordVersion& version, qint64 latest);

// Takes into `into` every field of `incoming` changed later, and a later deletion; returns
// whether `into` changed (learning the earlier build's name doesn't count). Fields of a record
// of another shape are left alone.
bool mergeVersion(RecordVersion& into, const RecordVersion& incoming);

// The mirror's form of one stored value: none as null, ids as text, dates as store seconds.
QJsonValue fieldToJson(const FieldValue& value);
// A value of the mirror's form for a column of `type`, or none when it doesn't fit.
std::optional<FieldValue> fieldFromJson(const QJsonValue& value, ColumnType type);
// Whether two values of the mirror's form are the same (numbers by value).
bool sameField(const QJsonValue& a, const QJsonValue& b);

// A record's name from its identity: a task's or a daily's id, a check's daily and day. The
// same record gets the same name on every device, so copies of one store match. Empty when
// the values hold no identity (an entity this build does not mirror, values of another shape).
QString recordName(int entity, const std::vector<QJsonValue>& values);
// Whether `name` names a record of identity name `identity` (itself, or one of the names a
// second record of the same identity in one store gets, see duplicateName).
bool nameFits(const QString& name, const QString& identity);
// The name of a second record with the same identity in one store (row `pk`), which travels as
// a record of its own until the duplicate sweep removes one.
QString duplicateName(const QString& identity, qint64 pk);

// A version as one line of JSON, and back. decodeVersion returns none for anything that is
// not a valid version.
QByteArray encodeVersion(const RecordVersion& version);
std::optional<RecordVersion> decodeVersion(const QByteArray& json);
std::optional<RecordVersion> decodeVersion(const QJsonObject& object);

} // namespace quillet
