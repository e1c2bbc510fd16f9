#pragma once
// The mirror of the release before the sync folder held a folder per device, written the way
// that release wrote it, so tests can start from what it left: one file, "mirror.sqlite", in
// the sync folder that every device changed in place, holding the latest version of each
// record (one time and author per record, the fields as one JSON object, a deletion with no
// fields) under a name made at random, and in each store a ledger of those names (the record's
// row and its Z_OPT as last sent or taken in, the same one time per record) with the device's
// own id and how far it had read the file.
#include "model/change_log.h"
#include "model/entity_rows.h"
#include "model/sqlite_handle.h"
#include "platform/mirror_ledger.h"
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QVariant>
#include <optional>

namespace quillet::test {

class OldRelease {
public:
    // One sync of `device` (its store at `store`, sync on) with the mirror file `mirrorFile`, as
    // that release's look ran it: every row that differs from the ledger is marked with the
    // time its change was recorded, the marked versions are written into the file where they
    // are later than what it holds, and what other devices wrote since the last look comes in.
    static void sync(const QString& store, const QString& mirrorFile, const QString& device) {
        Database mirror(mirrorFile, Database::Mode::ReadWriteCreate);
        prepareMirror(mirror);
        Database db(store, Database::Mode::ReadWrite);
        Transaction transaction(db);
        prepareLedger(db, device);
        for (const Entity* entity : mirroredEntities())
            markRows(db, *entity, device);
        send(db, mirror);
        takeIn(db, mirror);
        transaction.commit();
    }

private:
    struct Mark {
        qint64 id = 0;
        QString name;
        int entity = 0;
        qint64 row = 0;
        qint64 opt = 0;
        qint64 modified = 0;
        QString author;
    };

    static void prepareMirror(Database& mirror) {
        Statement count(mirror, "SELECT count(*) FROM sqlite_master");
        count.step();
        if (count.integer(0) > 0) return;
        mirror.exec("CREATE TABLE mirror_info (key TEXT PRIMARY KEY, value);"
                    "CREATE TABLE records (name TEXT PRIMARY KEY, entity INTEGER NOT NULL, "
                    "modified INTEGER NOT NULL, author TEXT NOT NULL, "
                    "deleted INTEGER NOT NULL, fields BLOB, seq INTEGER NOT NULL);"
                    "CREATE INDEX records_by_seq ON records (seq);"
                    "CREATE TABLE history (seq INTEGER PRIMARY KEY, tag TEXT NOT NULL);"
                    "INSERT INTO mirror_info (key, value) VALUES ('format', 1);");
        Statement start(mirror, "INSERT INTO history (seq, tag) VALUES (0, ?)");
        start.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces));
        start.step();
    }

    static void prepareLedger(Database& db, const QString& device) {
        db.exec("CREATE TABLE IF NOT EXISTS Z_MIRRORRECORD (Z_PK INTEGER PRIMARY KEY, "
                "ZNAME VARCHAR NOT NULL UNIQUE, ZENT INTEGER NOT NULL, ZROW INTEGER, "
                "ZOPT INTEGER, ZMODIFIED INTEGER NOT NULL, ZAUTHOR VARCHAR NOT NULL, "
                "ZPENDING INTEGER NOT NULL);"
                "CREATE INDEX IF NOT EXISTS Z_MIRRORRECORD_ROW ON Z_MIRRORRECORD "
                "(ZENT, ZROW, ZOPT) WHERE ZROW IS NOT NULL;"
                "CREATE INDEX IF NOT EXISTS Z_MIRRORRECORD_PENDING ON Z_MIRRORRECORD "
                "(ZPENDING) WHERE ZPENDING = 1;"
                "CREATE TABLE IF NOT EXISTS Z_MIRRORSTATE (ZKEY VARCHAR PRIMARY KEY, ZVALUE);");
        Statement write(db, "INSERT OR IGNORE INTO Z_MIRRORSTATE (ZKEY, ZVALUE) "
                            "VALUES ('device', ?), ('seenSeq', -1), ('seenTag', '')");
        write.bind(1, device);
        write.step();
    }

    // A new record's name: a random UUID whose first bytes are the time it was made.
    static QString newName() {
        QByteArray bytes = QUuid::createUuid().toRfc4122();
        const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < 6; ++i)
            bytes[i] = char((now >> (8 * (5 - i))) & 0xff);
        bytes[6] = char((bytes[6] & 0x0f) | 0x70);
        return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
    }

    static std::vector<Mark> marks(Database& db, const char* where, const QVariant& key) {
        const QByteArray sql = QByteArray("SELECT Z_PK, ZNAME, ZENT, ZROW, ZOPT, ZMODIFIED, "
                                          "ZAUTHOR FROM Z_MIRRORRECORD WHERE ") +
                               where;
        Statement s(db, sql.constData());
        if (key.typeId() == QMetaType::QString)
            s.bind(1, key.toString());
        else
            s.bind(1, key.toLongLong());
        std::vector<Mark> found;
        while (s.step())
            found.push_back({s.integer(0), s.text(1), int(s.integer(2)),
                             s.isNull(3) ? 0 : s.integer(3), s.isNull(4) ? 0 : s.integer(4),
                             s.integer(5), s.text(6)});
        return found;
    }

    static void write(Database& db, const Mark& mark, bool pending) {
        Statement s(db, "INSERT OR REPLACE INTO Z_MIRRORRECORD (Z_PK, ZNAME, ZENT, ZROW, ZOPT, "
                        "ZMODIFIED, ZAUTHOR, ZPENDING) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        if (mark.id)
            s.bind(1, mark.id);
        else
            s.bindNull(1);
        s.bind(2, mark.name);
        s.bind(3, qint64(mark.entity));
        if (mark.row) {
            s.bind(4, mark.row);
            s.bind(5, mark.opt);
        } else {
            s.bindNull(4);
            s.bindNull(5);
        }
        s.bind(6, mark.modified);
        s.bind(7, mark.author);
        s.bind(8, qint64(pending ? 1 : 0));
        s.step();
    }

    // A changed, new or deleted row gets a new version by `device` at the time the store
    // recorded for its change (always after the version it replaces).
    static void markRows(Database& db, const Entity& entity, const QString& device) {
        EntityRows rows(db, entity, DateReading::Utc);
        std::vector<std::pair<qint64, qint64>> live; // pk, Z_OPT
        for (EntityRows::Cursor cursor = rows.scan(); cursor.next();)
            live.push_back({cursor.pk(), cursor.version()});
        for (const auto& [pk, opt] : live) {
            std::vector<Mark> found = marks(db, "ZENT = ? AND ZROW IS NOT NULL", entity.number);
            Mark mark;
            for (const Mark& candidate : found)
                if (candidate.row == pk) mark = candidate;
            if (mark.id && mark.opt == opt) continue;
            if (!mark.id) {
                mark.name = newName();
                mark.entity = entity.number;
            }
            mark.modified = versionStamp(mark.modified, changedAt(db, entity, pk));
            mark.author = device;
            mark.row = pk;
            mark.opt = opt;
            write(db, mark, true);
        }
        for (Mark mark : marks(db, "ZENT = ? AND ZROW IS NOT NULL", entity.number)) {
            if (rows.version(mark.row)) continue;
            mark.modified = versionStamp(mark.modified, changedAt(db, entity, mark.row));
            mark.author = device;
            forgetChange(db, entity, mark.row);
            mark.row = 0;
            write(db, mark, true);
        }
    }

    // The pending versions go into the file where they are later than the version it holds
    // (by time, then author), each write numbered, the write's last number kept as a point.
    static void send(Database& db, Database& mirror) {
        Transaction transaction(mirror);
        Statement last(mirror, "SELECT max(seq) FROM history");
        last.step();
        qint64 seq = last.integer(0);
        const qint64 before = seq;
        for (const Mark& mark : marks(db, "ZPENDING = ?", 1)) {
            Statement upsert(
                mirror, "INSERT INTO records (name, entity, modified, author, deleted, fields, "
                        "seq) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (name) DO UPDATE SET "
                        "entity = excluded.entity, modified = excluded.modified, "
                        "author = excluded.author, deleted = excluded.deleted, "
                        "fields = excluded.fields, seq = excluded.seq "
                        "WHERE (excluded.modified, excluded.author) > "
                        "(records.modified, records.author)");
            upsert.bind(1, mark.name);
            upsert.bind(2, qint64(mark.entity));
            upsert.bind(3, mark.modified);
            upsert.bind(4, mark.author);
            upsert.bind(5, qint64(mark.row ? 0 : 1));
            if (mark.row) {
                const Entity& entity = *mirroredEntities()[size_t(mirroredIndex(mark.entity))];
                const std::optional<StoredRow> row =
                    EntityRows(db, entity, DateReading::Utc).read(mark.row);
                QJsonObject fields;
                for (size_t i = 0; i < entity.columns.size(); ++i)
                    fields.insert(QLatin1String(entity.columns[i].name),
                                  fieldToJson(row->values[i]));
                upsert.bind(6, QJsonDocument(fields).toJson(QJsonDocument::Compact));
            } else {
                upsert.bindNull(6);
            }
            upsert.bind(7, seq + 1);
            upsert.step();
            if (sqlite3_changes(mirror.handle()) > 0) ++seq;
            Statement sent(db, "UPDATE Z_MIRRORRECORD SET ZPENDING = 0 WHERE Z_PK = ?");
            sent.bind(1, mark.id);
            sent.step();
        }
        if (seq != before) {
            Statement point(mirror, "INSERT INTO history (seq, tag) VALUES (?, ?)");
            point.bind(1, seq);
            point.bind(2, QUuid::createUuid().toString(QUuid::WithoutBraces));
            point.step();
        }
        transaction.commit();
    }

    // What the file holds beyond the last point read comes into the store where it is later
    // than the ledger's version: a deletion removes the row, fields replace the row's or make
    // a new one.
    static void takeIn(Database& db, Database& mirror) {
        Statement seen(db, "SELECT ZVALUE FROM Z_MIRRORSTATE WHERE ZKEY = 'seenSeq'");
        seen.step();
        const qint64 from = seen.integer(0);
        Statement changes(mirror, "SELECT name, entity, modified, author, deleted, fields, seq "
                                  "FROM records WHERE seq > ? ORDER BY seq");
        changes.bind(1, from);
        qint64 upTo = from;
        while (changes.step()) {
            upTo = changes.integer(6);
            const int index = mirroredIndex(int(changes.integer(1)));
            const Entity& entity = *mirroredEntities()[size_t(index)];
            EntityRows rows(db, entity, DateReading::Utc);
            std::vector<Mark> found = marks(db, "ZNAME = ?", changes.text(0));
            Mark mark = found.empty() ? Mark{} : found.front();
            const qint64 modified = changes.integer(2);
            const QString author = changes.text(3);
            if (mark.id &&
                (modified < mark.modified || (modified == mark.modified && author <= mark.author)))
                continue; // the ledger's version is this one, or later
            if (changes.integer(4) != 0) {
                if (!mark.id) continue;
                if (mark.row) rows.remove({mark.row});
                mark.row = 0;
            } else {
                const QJsonObject object = QJsonDocument::fromJson(changes.blob(5)).object();
                std::vector<FieldValue> values;
                for (const Column& column : entity.columns)
                    values.push_back(
                        *fieldFromJson(object.value(QLatin1String(column.name)), column.type));
                std::optional<qint64> opt;
                if (mark.row) opt = rows.update(mark.row, values, allFields(entity));
                if (!opt) {
                    mark.row = rows.insert(values);
                    opt = rows.version(mark.row);
                }
                mark.opt = *opt;
            }
            mark.name = changes.text(0);
            mark.entity = entity.number;
            mark.modified = modified;
            mark.author = author;
            write(db, mark, false);
        }
        Statement point(mirror, "SELECT tag FROM history WHERE seq = ?");
        point.bind(1, upTo);
        const QString tag = point.step() ? point.text(0) : QString();
        Statement note(db, "UPDATE Z_MIRRORSTATE SET ZVALUE = CASE ZKEY WHEN 'seenSeq' THEN ? "
                           "ELSE ? END WHERE ZKEY IN ('seenSeq', 'seenTag')");
        note.bind(1, upTo);
        note.bind(2, tag);
        note.step();
    }
};

} // namespace quillet::test
