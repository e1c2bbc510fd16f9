#include "platform/mirror_ledger.h"
#include "model/change_log.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/store_date.h"
#include "model/todo_task.h"
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QUuid>
#include <cmath>
#include <variant>

namespace quillet {

Q_DECLARE_LOGGING_CATEGORY(mirrorLog)

namespace {

constexpr const char* markColumns =
    "SELECT Z_PK, ZNAME, ZENT, ZROW, ZOPT, ZMODIFIED, ZAUTHOR, ZPENDING FROM Z_MIRRORRECORD ";

Mark readMark(const Statement& s) {
    Mark mark;
    mark.id = s.integer(0);
    mark.name = s.text(1);
    mark.entity = int(s.integer(2));
    mark.row = s.isNull(3) ? 0 : s.integer(3);
    mark.opt = s.isNull(4) ? 0 : s.integer(4);
    mark.modified = s.integer(5);
    mark.author = s.text(6);
    mark.pending = s.integer(7) != 0;
    return mark;
}

// Rows are only passed on here: their dates need no zone.
EntityRows rowsOf(Database& db, int index) {
    return EntityRows(db, *mirroredEntities()[size_t(index)], DateReading::Utc);
}

QJsonValue toJson(const FieldValue& value) {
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

// A field of the mirror's JSON form, or none when it doesn't fit the column's type.
std::optional<FieldValue> fromJson(const QJsonValue& v, ColumnType type) {
    if (v.isUndefined() || v.isNull()) return FieldValue();
    switch (type) {
    case ColumnType::Uuid: {
        if (!v.isString()) return std::nullopt;
        const QUuid uuid = QUuid::fromString(v.toString());
        if (uuid.isNull() && v.toString() != QUuid().toString(QUuid::WithoutBraces))
            return std::nullopt;
        return FieldValue(uuid);
    }
    case ColumnType::Text:
        if (!v.isString()) return std::nullopt;
        return FieldValue(v.toString());
    case ColumnType::Integer: {
        const double d = v.toDouble();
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

// The values of `json` in column order, or none when it is not a valid record.
std::optional<std::vector<FieldValue>> decode(int index, const QByteArray& json) {
    const Entity& entity = *mirroredEntities()[size_t(index)];
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    std::vector<FieldValue> values;
    values.reserve(entity.columns.size());
    for (const Column& c : entity.columns) {
        std::optional<FieldValue> value = fromJson(object.value(QLatin1String(c.name)), c.type);
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
    }
    return values;
}

// A new record's name: unique like any random UUID, but beginning with the time it is made,
// so names made together lie together in the ledger's and the mirror's indexes (a first
// upload then writes each page of them once, not once per slice).
QString newRecordName() {
    QByteArray bytes(16, Qt::Uninitialized);
    const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch());
    for (int i = 0; i < 6; ++i)
        bytes[i] = char((now >> (8 * (5 - i))) & 0xff);
    const QUuid random = QUuid::createUuid();
    const QByteArray tail = random.toRfc4122();
    for (int i = 6; i < 16; ++i)
        bytes[i] = tail[i];
    bytes[6] = char((bytes[6] & 0x0f) | 0x70); // version 7: time first
    bytes[8] = char((bytes[8] & 0x3f) | 0x80); // the usual variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

// Turns `mark` into a new version by `device` of a row changed in the store without the
// ledger knowing: its current version, or a deletion when the row is gone. The tombstone
// holds the time of the deletion from then on.
void noteLocalVersion(Database& db, Mark& mark, const Entity& entity, qint64 pk,
                      std::optional<qint64> version, const QString& device) {
    mark.modified = versionStamp(mark.modified, changedAt(db, entity, pk));
    mark.author = device;
    mark.pending = true;
    if (version) {
        mark.row = pk;
        mark.opt = *version;
    } else {
        mark.row = 0;
        mark.opt = 0;
        forgetChange(db, entity, pk);
    }
}

} // namespace

const std::array<const Entity*, 3>& mirroredEntities() {
    static const std::array<const Entity*, 3> all{&TodoTask::entity(), &DailyTask::entity(),
                                                  &DailyCheck::entity()};
    return all;
}

int mirroredIndex(int number) {
    for (size_t i = 0; i < mirroredEntities().size(); ++i)
        if (mirroredEntities()[i]->number == number) return int(i);
    return -1;
}

QString prepareMirrorLedger(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS Z_MIRRORRECORD (Z_PK INTEGER PRIMARY KEY, "
            "ZNAME VARCHAR NOT NULL UNIQUE, ZENT INTEGER NOT NULL, ZROW INTEGER, "
            "ZOPT INTEGER, ZMODIFIED INTEGER NOT NULL, ZAUTHOR VARCHAR NOT NULL, "
            "ZPENDING INTEGER NOT NULL);"
            "CREATE INDEX IF NOT EXISTS Z_MIRRORRECORD_ROW ON Z_MIRRORRECORD "
            "(ZENT, ZROW, ZOPT) WHERE ZROW IS NOT NULL;"
            "CREATE INDEX IF NOT EXISTS Z_MIRRORRECORD_PENDING ON Z_MIRRORRECORD "
            "(ZPENDING) WHERE ZPENDING = 1;"
            "CREATE TABLE IF NOT EXISTS Z_MIRRORSTATE (ZKEY VARCHAR PRIMARY KEY, ZVALUE);");
    {
        Statement read(db, "SELECT ZVALUE FROM Z_MIRRORSTATE WHERE ZKEY = 'device'");
        if (read.step() && !read.text(0).isEmpty()) return read.text(0);
    }
    const QString device = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Statement write(db, "INSERT OR REPLACE INTO Z_MIRRORSTATE (ZKEY, ZVALUE) VALUES ('device', ?)");
    write.bind(1, device);
    write.step();
    return device;
}

qint64 versionStamp(qint64 previous, std::optional<qint64> changed) {
    return std::max(changed.value_or(QDateTime::currentMSecsSinceEpoch()), previous + 1);
}

std::optional<Mark> Ledger::byRow(int entity, qint64 row) {
    CachedStatement s = db_.cached(
        {markColumns, 1}, [] { return QByteArray(markColumns) + "WHERE ZENT = ? AND ZROW = ?"; });
    s->bind(1, qint64(entity));
    s->bind(2, row);
    return s->step() ? std::optional<Mark>(readMark(*s)) : std::nullopt;
}

std::optional<Mark> Ledger::byName(const QString& name) {
    CachedStatement s =
        db_.cached({markColumns, 2}, [] { return QByteArray(markColumns) + "WHERE ZNAME = ?"; });
    s->bind(1, name);
    return s->step() ? std::optional<Mark>(readMark(*s)) : std::nullopt;
}

std::vector<Mark> Ledger::pending(qint64 afterId, int limit) {
    // Walks the index of pending marks in row order: each slice costs its own size.
    CachedStatement s = db_.cached({markColumns, 3}, [] {
        return QByteArray(markColumns) + "WHERE ZPENDING = 1 AND Z_PK > ? ORDER BY Z_PK LIMIT ?";
    });
    s->bind(1, afterId);
    s->bind(2, qint64(limit));
    std::vector<Mark> marks;
    while (s->step())
        marks.push_back(readMark(*s));
    return marks;
}

bool Ledger::anyPending() {
    CachedStatement s = db_.cached("SELECT 1 FROM Z_MIRRORRECORD WHERE ZPENDING = 1 LIMIT 1");
    return s->step();
}

void Ledger::write(Mark& mark) {
    CachedStatement s =
        db_.cached(mark.id == 0 ? "INSERT INTO Z_MIRRORRECORD (ZROW, ZOPT, ZMODIFIED, ZAUTHOR, "
                                  "ZPENDING, ZNAME, ZENT) VALUES (?, ?, ?, ?, ?, ?, ?)"
                                : "UPDATE Z_MIRRORRECORD SET ZROW = ?, ZOPT = ?, ZMODIFIED = ?, "
                                  "ZAUTHOR = ?, ZPENDING = ? WHERE Z_PK = ?");
    if (mark.row != 0) {
        s->bind(1, mark.row);
        s->bind(2, mark.opt);
    } else {
        s->bindNull(1);
        s->bindNull(2);
    }
    s->bind(3, mark.modified);
    s->bind(4, mark.author);
    s->bind(5, qint64(mark.pending ? 1 : 0));
    if (mark.id == 0) {
        s->bind(6, mark.name);
        s->bind(7, qint64(mark.entity));
    } else {
        s->bind(6, mark.id);
    }
    s->step();
    if (mark.id == 0) mark.id = sqlite3_last_insert_rowid(db_.handle());
}

void Ledger::sent(const QString& name, qint64 modified) {
    CachedStatement s = db_.cached("UPDATE Z_MIRRORRECORD SET ZPENDING = 0 "
                                   "WHERE ZNAME = ? AND ZMODIFIED = ?");
    s->bind(1, name);
    s->bind(2, modified);
    s->step();
}

std::optional<qint64> Ledger::offerAfter(qint64 afterId, int limit) {
    CachedStatement last = db_.cached("SELECT max(Z_PK) FROM (SELECT Z_PK FROM Z_MIRRORRECORD "
                                      "WHERE Z_PK > ? ORDER BY Z_PK LIMIT ?)");
    last->bind(1, afterId);
    last->bind(2, qint64(limit));
    if (!last->step() || last->isNull(0)) return std::nullopt;
    const qint64 upTo = last->integer(0);
    CachedStatement offer = db_.cached("UPDATE Z_MIRRORRECORD SET ZPENDING = 1 "
                                       "WHERE Z_PK > ? AND Z_PK <= ? AND ZPENDING = 0");
    offer->bind(1, afterId);
    offer->bind(2, upTo);
    offer->step();
    return upTo;
}

bool markRow(Database& db, Ledger& ledger, const Entity& entity, qint64 pk, const QString& device) {
    const int index = mirroredIndex(entity.number);
    if (index < 0 || pk <= 0) return false;
    const std::optional<qint64> version = rowsOf(db, index).version(pk);
    std::optional<Mark> mark = ledger.byRow(entity.number, pk);
    if (!mark) {
        if (!version) return false; // came and went unseen
        mark = Mark{};
        mark->name = newRecordName();
        mark->entity = entity.number;
    } else if (version && mark->opt == *version) {
        return false; // the version the mirror knows
    }
    noteLocalVersion(db, *mark, entity, pk, version, device);
    ledger.write(*mark);
    return true;
}

bool rowDiffers(Database& db, Ledger& ledger, const Entity& entity, qint64 pk) {
    const int index = mirroredIndex(entity.number);
    if (index < 0 || pk <= 0) return false;
    const std::optional<qint64> version = rowsOf(db, index).version(pk);
    const std::optional<Mark> mark = ledger.byRow(entity.number, pk);
    if (!mark) return version.has_value();
    return !version || mark->opt != *version;
}

std::vector<RowRef> unsentRows(Database& db) {
    std::vector<RowRef> found;
    ReadTransaction snapshot(db);
    for (const Entity* entity : mirroredEntities()) {
        EntityRows::Cursor rows = EntityRows(db, *entity, DateReading::Utc).scan();
        // Read from the index alone (ZENT, ZROW, ZOPT).
        CachedStatement marks = db.cached("SELECT ZROW, ZOPT FROM Z_MIRRORRECORD "
                                          "WHERE ZENT = ? AND ZROW IS NOT NULL ORDER BY ZROW");
        marks->bind(1, qint64(entity->number));
        bool haveRow = rows.next(), haveMark = marks->step();
        while (haveRow || haveMark) {
            const qint64 rowPk = haveRow ? rows.pk() : 0;
            const qint64 markPk = haveMark ? marks->integer(0) : 0;
            if (haveRow && (!haveMark || rowPk < markPk)) {
                found.push_back({entity, rowPk}); // new
                haveRow = rows.next();
            } else if (haveMark && (!haveRow || markPk < rowPk)) {
                found.push_back({entity, markPk}); // gone
                haveMark = marks->step();
            } else {
                if (rows.version() != marks->integer(1)) found.push_back({entity, rowPk});
                haveRow = rows.next();
                haveMark = marks->step();
            }
        }
    }
    return found;
}

std::vector<RowRef> rowsChangedSince(Database& db, qint64 since) {
    std::vector<RowRef> found;
    ReadTransaction snapshot(db);
    Ledger ledger(db);
    CachedStatement s =
        db.cached("SELECT ZENT, ZROW FROM Z_CHANGE WHERE ZCHANGEDAT >= ? ORDER BY ZENT, ZROW");
    s->bind(1, since);
    while (s->step()) {
        const int index = mirroredIndex(int(s->integer(0)));
        if (index < 0) continue;
        const Entity* entity = mirroredEntities()[size_t(index)];
        // Most were sent or taken in already: only the others are worth a write.
        if (rowDiffers(db, ledger, *entity, s->integer(1)))
            found.push_back({entity, s->integer(1)});
    }
    return found;
}

MarkedChanges changesOf(Database& db, const std::vector<Mark>& marks) {
    MarkedChanges out;
    for (const Mark& mark : marks) {
        MirrorChange change;
        change.name = mark.name;
        change.entity = mark.entity;
        change.modified = mark.modified;
        change.author = mark.author;
        change.deleted = mark.row == 0;
        if (!change.deleted) {
            const int index = mirroredIndex(mark.entity);
            if (index < 0) continue;
            std::optional<QByteArray> fields = encodeRow(db, index, mark.row);
            if (!fields) continue; // gone: the next comparison marks it deleted
            change.fields = std::move(*fields);
        }
        out.versions.emplace(change.name, change.modified);
        out.changes.push_back(std::move(change));
    }
    return out;
}

std::optional<QByteArray> encodeRow(Database& db, int index, qint64 pk) {
    const Entity& entity = *mirroredEntities()[size_t(index)];
    const std::optional<StoredRow> row = rowsOf(db, index).read(pk);
    if (!row) return std::nullopt;
    QJsonObject object;
    for (size_t i = 0; i < entity.columns.size(); ++i)
        object.insert(QLatin1String(entity.columns[i].name), toJson(row->values[i]));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

MirrorStore::Point readSeen(Database& db) {
    MirrorStore::Point seen;
    CachedStatement s =
        db.cached("SELECT ZKEY, ZVALUE FROM Z_MIRRORSTATE WHERE ZKEY IN ('seenSeq', 'seenTag')");
    while (s->step()) {
        if (s->text(0) == QLatin1String("seenSeq"))
            seen.seq = s->integer(1);
        else
            seen.tag = s->text(1);
    }
    return seen;
}

void writeSeen(Database& db, const MirrorStore::Point& seen) {
    CachedStatement s = db.cached("INSERT OR REPLACE INTO Z_MIRRORSTATE (ZKEY, ZVALUE) "
                                  "VALUES ('seenSeq', ?), ('seenTag', ?)");
    s->bind(1, seen.seq);
    s->bind(2, seen.tag);
    s->step();
}

bool applyChange(Database& db, Ledger& ledger, const MirrorChange& change, const QString& device,
                 bool& records) {
    const int index = mirroredIndex(change.entity);
    if (index < 0) return false; // a type this build does not know
    const Entity& entity = *mirroredEntities()[size_t(index)];
    std::optional<Mark> mark = ledger.byName(change.name);
    bool noted = false; // the mark now holds a local change it lacked
    if (mark) {
        if (mark->entity != change.entity) return false;
        // A local change not marked yet (it waits for the next compare) is a version too: the
        // later of the two wins, as if it had been marked.
        if (mark->row != 0) {
            const std::optional<qint64> version = rowsOf(db, index).version(mark->row);
            if (!version || *version != mark->opt) {
                noteLocalVersion(db, *mark, entity, mark->row, version, device);
                noted = true;
            }
        }
        auto keep = [&] {
            if (noted) ledger.write(*mark);
            return noted;
        };
        if (mark->modified == change.modified && mark->author == change.author) {
            if (!mark->pending) return keep();
            mark->pending = false; // the mirror holds this very version already
            ledger.write(*mark);
            return true;
        }
        if (!change.isLaterThan(mark->modified, mark->author)) {
            if (mark->pending) return keep();
            mark->pending = true; // the mirror lacks our later version: send it again
            ledger.write(*mark);
            return true;
        }
    }
    if (change.deleted) {
        if (!mark) return false; // never known here
        if (mark->row != 0) {
            rowsOf(db, index).remove({mark->row});
            forgetChange(db, entity, mark->row);
            records = true;
        }
        mark->row = 0;
        mark->opt = 0;
    } else {
        const auto values = decode(index, change.fields);
        if (!values) {
            qCWarning(mirrorLog, "Mirror: skipped the record %s, whose fields can't be read.",
                      qPrintable(change.name));
            if (noted) ledger.write(*mark);
            return noted;
        }
        std::optional<qint64> opt;
        if (mark && mark->row != 0)
            opt = rowsOf(db, index).update(mark->row, *values, allFields(entity));
        if (!mark) {
            mark = Mark{};
            mark->name = change.name;
            mark->entity = change.entity;
        }
        if (opt) {
            mark->opt = *opt;
        } else {
            mark->row = rowsOf(db, index).insert(*values);
            mark->opt = 1;
        }
        records = true;
    }
    mark->modified = change.modified;
    mark->author = change.author;
    mark->pending = false;
    ledger.write(*mark);
    return true;
}

} // namespace quillet
