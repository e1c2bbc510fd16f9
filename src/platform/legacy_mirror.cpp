/*
 * Reads the single-file mirror of earlier builds from the sync folder and turns its records into
 * RecordVersions. readLegacyMirror reads the file through the plain-file reader and copies the
 * bytes into a temporary database. It then checks integrity, tables and format and loads every row
 * of records by name, setting state to foreign, unreadable, damaged or read, with a problem text.
 * valuesOf lays one record's JSON fields out in the entity's column order, and versionOf stamps
 * them with the old modified time and author.
 */
#include "platform/legacy_mirror.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "platform/mirror_folder.h"
#include "platform/mirror_ledger.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace quillet {

namespace {

// The only format earlier builds wrote.
constexpr qint64 legacyFormat = 1;

} // namespace

std::optional<std::vector<QJsonValue>> LegacyMirror::valuesOf(const QString& name,
                                                              int entity) const {
    const auto found = records.find(name);
    // An unknown name, a deleted record, a different entity, or an entity with no mirrored index
    // all give no values.
    if (found == records.end() || found->second.deleted || found->second.entity != entity)
        return std::nullopt;
    const int index = mirroredIndex(entity);
    if (index < 0) return std::nullopt;
    std::vector<QJsonValue> values;
    for (const Column& column : mirroredEntities()[size_t(index)]->columns)
        values.push_back(found->second.fields.value(QLatin1String(column.name)));
    return values;
}

RecordVersion LegacyMirror::versionOf(const QString& name, const Record& record,
                                      const QString& newName) const {
    RecordVersion version;
    version.name = newName;
    version.entity = record.entity;
    version.legacyName = name;
    const Stamp stamp = legacyStamp(record.modified, record.author);
    // A deleted record carries only the deletion stamp; a live one whose values can't be found
    // comes out with neither fields nor a deletion.
    if (record.deleted) {
        version.deleted = stamp;
    } else if (const auto values = valuesOf(name, record.entity)) {
        for (const QJsonValue& value : *values)
            version.fields.push_back({value.isUndefined() ? QJsonValue() : value, stamp});
    }
    return version;
}

LegacyMirror readLegacyMirror(const QString& syncFolder) {
    LegacyMirror legacy;
    legacy.path = QDir(syncFolder).filePath(QLatin1String(mirror_folder::legacyFileName));
    const QFileInfo info(legacy.path);
    // A dangling link fails exists() but is passed on to the reader rather than treated as absent.
    if (!info.exists() && !info.isSymLink()) return legacy;
    // Read like any file of the folder: never through a link, never waiting on a pipe, and
    // never more than a store could need; anything else is none of ours and left alone.
    QByteArray bytes;
    QString refusal;
    const mirror_folder::ReadResult read =
        mirror_folder::readPlainFile(mirror_folder::openSyncFolder(syncFolder),
                                     QLatin1String(mirror_folder::legacyFileName), bytes, &refusal);
    if (read == mirror_folder::ReadResult::refused) {
        legacy.state = LegacyMirror::State::foreign;
        legacy.problem = QStringLiteral("%1 is not read: %2.").arg(legacy.path, refusal);
        return legacy;
    }
    // The bytes are opened as a database only through a private temporary copy. copyDir is
    // declared before db, so the copy is removed only after the connection closes.
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("mirror.sqlite"));
    QFile copyFile(copy);
    if (read != mirror_folder::ReadResult::ok || !copyDir.isValid() ||
        !copyFile.open(QIODevice::WriteOnly) || copyFile.write(bytes) != bytes.size() ||
        !copyFile.flush()) {
        legacy.state = LegacyMirror::State::unreadable;
        legacy.problem = QStringLiteral("Can't read %1.").arg(legacy.path);
        return legacy;
    }
    copyFile.close();
    bytes = QByteArray();
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(copy, Database::Mode::ReadOnly);
        {
            Statement check(*db, "PRAGMA quick_check");
            if (!check.step() || check.text(0) != QLatin1String("ok")) {
                legacy.state = LegacyMirror::State::damaged;
                legacy.problem = QStringLiteral("%1 is damaged.").arg(legacy.path);
                return legacy;
            }
        }
        {
            Statement known(*db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                 "name IN ('mirror_info', 'records', 'history')");
            Statement info(*db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
            // All three tables must be present. A database with no tables at all counts as a
            // creation cut short (damaged); any other set is someone else's file.
            const bool mirror = known.step() && known.integer(0) == 3;
            if (!mirror) {
                // An empty database is what a write cut short at creation leaves.
                const bool empty = info.step() && info.integer(0) == 0;
                legacy.state = empty ? LegacyMirror::State::damaged : LegacyMirror::State::foreign;
                legacy.problem = QStringLiteral("%1 is not a Quillet mirror.").arg(legacy.path);
                return legacy;
            }
        }
        {
            Statement format(*db, "SELECT value FROM mirror_info WHERE key = 'format'");
            if (!format.step() || format.integer(0) != legacyFormat) {
                legacy.state = LegacyMirror::State::foreign;
                legacy.problem =
                    QStringLiteral("%1 is a mirror of another format.").arg(legacy.path);
                return legacy;
            }
        }
        Statement rows(*db, "SELECT name, entity, modified, author, deleted, fields FROM records");
        while (rows.step()) {
            LegacyMirror::Record record;
            record.entity = int(rows.integer(1));
            record.modified = rows.integer(2);
            record.author = rows.text(3);
            record.deleted = rows.integer(4) != 0;
            if (!record.deleted) {
                const QJsonDocument document = QJsonDocument::fromJson(rows.blob(5));
                // A live row whose fields aren't a JSON object is skipped. On a repeated name,
                // emplace leaves the first row in place.
                if (!document.isObject()) continue;
                record.fields = document.object();
            }
            legacy.records.emplace(rows.text(0), std::move(record));
        }
        legacy.state = LegacyMirror::State::read;
    } catch (const StoreError& error) {
        // The low byte of the last failure code is SQLite's primary result code, and a missing db
        // means the open itself failed. Not-a-database and corrupt mean damaged, anything else
        // unreadable, and rows read before the failure are dropped.
        const int code = db ? db->lastFailureCode() & 0xff : SQLITE_NOTADB;
        legacy.state = code == SQLITE_NOTADB || code == SQLITE_CORRUPT || !db
                           ? LegacyMirror::State::damaged
                           : LegacyMirror::State::unreadable;
        legacy.problem = QStringLiteral("%1: %2").arg(legacy.path, error.message());
        legacy.records.clear();
    }
    return legacy;
}

} // namespace quillet
