#pragma once
#include "platform/mirror_version.h"
#include <QJsonObject>
#include <QString>
#include <unordered_map>
#include <vector>

namespace quillet {

// The mirror file of earlier builds ("mirror.sqlite" in the sync folder, one SQLite file that
// every device wrote in place): read once, through a copy, so SQLite never touches the file a
// sync tool carries.
struct LegacyMirror {
    enum class State {
        absent,     // no such file
        unreadable, // can't be read now (copied, opened); try again later
        damaged,    // not a database, or one whose pages are broken
        foreign,    // a database, but not a mirror of the format earlier builds wrote
        read,
    };
    State state = State::absent;
    QString path;
    QString problem;
    // The latest version of each record, by the name earlier builds gave it at random.
    struct Record {
        int entity = 0;
        qint64 modified = 0;
        QString author;
        bool deleted = false;
        QJsonObject fields; // column name → value
    };
    std::unordered_map<QString, Record> records;

    // The record's values in the entity's column order, or none (deleted, unknown, another
    // shape).
    std::optional<std::vector<QJsonValue>> valuesOf(const QString& name, int entity) const;
    // The record as a version of this build's under `newName`: every field stamped with the
    // time and author of the change it came with, as a legacy stamp, and its old name kept.
    RecordVersion versionOf(const QString& name, const Record& record,
                            const QString& newName) const;
};

// Reads the mirror file of earlier builds in `syncFolder`, if there is one.
LegacyMirror readLegacyMirror(const QString& syncFolder);

} // namespace quillet
