#include "platform/mirror_ledger.h"
#include "model/change_log.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/todo_task.h"
#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QUuid>
#include <limits>
#include <set>

namespace quillet {

Q_DECLARE_LOGGING_CATEGORY(mirrorLog)

namespace {

constexpr const char* markColumns = "SELECT Z_PK, ZNAME, ZENT, ZROW, ZOPT, ZMODIFIED, ZAUTHOR, "
                                    "ZPENDING, ZSTATE FROM Z_MIRRORRECORD ";

// How many of a record type's first fields make its identity (see recordName).
size_t identityFields(int index) {
    return index == 2 ? 2 : 1;
}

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
    std::optional<RecordVersion> state;
    if (!s.isNull(8)) state = decodeVersion(s.blob(8));
    if (state) {
        mark.state = std::move(*state);
    } else if (mark.row == 0) {
        mark.state.deleted = Stamp{mark.modified, mark.author};
    }
    mark.state.name = mark.name;
    mark.state.entity = mark.entity;
    return mark;
}

// The marks a statement of the form "… WHERE … Z_PK > ? ORDER BY Z_PK LIMIT ?" selects.
std::vector<Mark> marksAfter(CachedStatement& s, qint64 afterId, int limit) {
    s->bind(1, afterId);
    s->bind(2, qint64(limit));
    std::vector<Mark> marks;
    while (s->step())
        marks.push_back(readMark(*s));
    return marks;
}

// Rows are only passed on here: their dates need no zone.
EntityRows rowsOf(Database& db, int index) {
    return EntityRows(db, *mirroredEntities()[size_t(index)], DateReading::Utc);
}

// The values of `fields` as the store holds them, or none when one doesn't fit its column.
std::optional<std::vector<FieldValue>>
storeValues(int index, const std::vector<FieldVersion>& fields, size_t count) {
    const Entity& entity = *mirroredEntities()[size_t(index)];
    if (fields.size() < count || entity.columns.size() < count) return std::nullopt;
    std::vector<FieldValue> values;
    values.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::optional<FieldValue> value = fieldFromJson(fields[i].value, entity.columns[i].type);
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
    }
    return values;
}

// Notes in `mark` a version by `device` of the row `pk` as it is now (`values`), or its deletion
// when the row is gone (`values` none): the fields that differ from the mark's take the time the
// store recorded for the change; a deleted record that is back, or a row new to the mark, has
// all of them changed. Returns whether the version differs from the mark's.
bool noteLocalVersion(Database& db, Mark& mark, const Entity& entity, qint64 pk,
                      std::optional<qint64> version,
                      const std::optional<std::vector<QJsonValue>>& values, const QString& device) {
    const Stamp stamp{versionStamp(mark.modified, changedAt(db, entity, pk)), device};
    RecordVersion& state = mark.state;
    state.name = mark.name;
    state.entity = entity.number;
    bool changed = false;
    if (version && values) {
        const bool fresh =
            state.fields.size() != values->size() || state.isDeleted() || mark.row != pk;
        if (fresh) state.fields.resize(values->size());
        for (size_t i = 0; i < values->size(); ++i) {
            if (fresh || !sameField(state.fields[i].value, (*values)[i])) {
                state.fields[i] = {(*values)[i], stamp};
                changed = true;
            }
        }
        mark.row = pk;
        mark.opt = *version;
    } else {
        state.deleted = stamp;
        mark.row = 0;
        mark.opt = 0;
        forgetChange(db, entity, pk);
        changed = true;
    }
    if (changed) {
        const Stamp last = state.latest();
        mark.modified = last.time;
        mark.author = last.author;
        mark.pending = true;
    }
    return changed;
}

// Whether the mark stands for a row that is still there.
bool boundToLiveRow(Database& db, const Mark& mark) {
    if (mark.row == 0) return false;
    const int index = mirroredIndex(mark.entity);
    return index >= 0 && rowsOf(db, index).version(mark.row).has_value();
}

// The mark the row `pk` of identity `identity` goes with when the ledger has none for it: the
// identity's own, unless another row still there holds it (a second record of the same
// identity in this store), which then gets a name of its own.
Mark markFor(Database& db, Ledger& ledger, const QString& identity, int entity, qint64 pk) {
    for (const QString& name : {identity, duplicateName(identity, pk)}) {
        std::optional<Mark> existing = ledger.byName(name);
        if (!existing) {
            Mark mark;
            mark.name = name;
            mark.entity = entity;
            mark.state.name = name;
            mark.state.entity = entity;
            return mark;
        }
        if (existing->entity == entity && (existing->row == pk || !boundToLiveRow(db, *existing)))
            return *existing;
    }
    Mark mark;
    mark.name = duplicateName(identity, pk) + QLatin1Char('~') +
                QString::number(QRandomGenerator::global()->generate64(), 16);
    mark.entity = entity;
    mark.state.name = mark.name;
    mark.state.entity = entity;
    return mark;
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

QString deviceHome(const QString& storePath) {
    const QFileInfo info(storePath);
    const QString path =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    if (machine.isEmpty()) machine = QSysInfo::machineHostName();
    return machine + QLatin1Char('|') + path;
}

QString prepareMirrorLedger(Database& db, const QString& storePath) {
    db.exec("CREATE TABLE IF NOT EXISTS Z_MIRRORRECORD (Z_PK INTEGER PRIMARY KEY, "
            "ZNAME VARCHAR NOT NULL UNIQUE, ZENT INTEGER NOT NULL, ZROW INTEGER, "
            "ZOPT INTEGER, ZMODIFIED INTEGER NOT NULL, ZAUTHOR VARCHAR NOT NULL, "
            "ZPENDING INTEGER NOT NULL, ZSTATE BLOB);"
            "CREATE INDEX IF NOT EXISTS Z_MIRRORRECORD_ROW ON Z_MIRRORRECORD "
            "(ZENT, ZROW, ZOPT) WHERE ZROW IS NOT NULL;"
            "CREATE INDEX IF NOT EXISTS Z_MIRRORRECORD_PENDING ON Z_MIRRORRECORD "
            "(ZPENDING) WHERE ZPENDING = 1;"
            "CREATE TABLE IF NOT EXISTS Z_MIRRORSTATE (ZKEY VARCHAR PRIMARY KEY, ZVALUE);"
            "CREATE TABLE IF NOT EXISTS Z_MIRRORLEGACYGONE (ZNAME VARCHAR PRIMARY KEY, "
            "ZENT INTEGER NOT NULL, ZTIME INTEGER NOT NULL, ZAUTHOR VARCHAR NOT NULL);");
    {
        // A ledger of an earlier build kept one time per record and no fields.
        Statement column(db, "SELECT count(*) FROM pragma_table_info('Z_MIRRORRECORD') "
                             "WHERE name = 'ZSTATE'");
        const bool has = column.step() && column.integer(0) > 0;
        column.reset();
        if (!has) db.exec("ALTER TABLE Z_MIRRORRECORD ADD COLUMN ZSTATE BLOB");
    }
    for (size_t i = 0; i < mirroredEntities().size(); ++i)
        prepareLeadingIndex(db, *mirroredEntities()[i], identityFields(int(i)));
    const QString home = deviceHome(storePath);
    const std::optional<QString> device = readState(db, QStringLiteral("device"));
    // A store that kept no home (an earlier build's, possibly copied since) gets a new id too.
    if (device && !device->isEmpty() && readState(db, QStringLiteral("home")) == home)
        return *device;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces);
    writeState(db, QStringLiteral("device"), fresh);
    writeState(db, QStringLiteral("home"), home);
    db.exec("DELETE FROM Z_MIRRORSTATE WHERE ZKEY = 'ownSeq'");
    return fresh;
}

qint64 versionStamp(qint64 previous, std::optional<qint64> changed) {
    // A previous stamp at the end of time (taken in before such stamps were refused) stays the
    // latest; the stamp never wraps around.
    const qint64 after = previous < std::numeric_limits<qint64>::max() ? previous + 1 : previous;
    return std::max(changed.value_or(QDateTime::currentMSecsSinceEpoch()), after);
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
    return marksAfter(s, afterId, limit);
}

std::vector<Mark> Ledger::all(qint64 afterId, int limit) {
    CachedStatement s = db_.cached({markColumns, 4}, [] {
        return QByteArray(markColumns) + "WHERE Z_PK > ? ORDER BY Z_PK LIMIT ?";
    });
    return marksAfter(s, afterId, limit);
}

bool Ledger::anyPending() {
    CachedStatement s = db_.cached("SELECT 1 FROM Z_MIRRORRECORD WHERE ZPENDING = 1 LIMIT 1");
    return s->step();
}

qint64 Ledger::pendingCount() {
    CachedStatement s = db_.cached("SELECT count(*) FROM Z_MIRRORRECORD WHERE ZPENDING = 1");
    return s->step() ? s->integer(0) : 0;
}

void Ledger::write(Mark& mark) {
    CachedStatement s = db_.cached(
        mark.id == 0 ? "INSERT INTO Z_MIRRORRECORD (ZROW, ZOPT, ZMODIFIED, ZAUTHOR, "
                       "ZPENDING, ZSTATE, ZNAME, ZENT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
                     : "UPDATE Z_MIRRORRECORD SET ZROW = ?, ZOPT = ?, ZMODIFIED = ?, "
                       "ZAUTHOR = ?, ZPENDING = ?, ZSTATE = ?, ZNAME = ? WHERE Z_PK = ?");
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
    mark.state.name = mark.name;
    mark.state.entity = mark.entity;
    s->bind(6, encodeVersion(mark.state));
    s->bind(7, mark.name);
    if (mark.id == 0)
        s->bind(8, qint64(mark.entity));
    else
        s->bind(8, mark.id);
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

std::optional<std::vector<QJsonValue>> rowValues(Database& db, int index, qint64 pk) {
    const std::optional<StoredRow> row = rowsOf(db, index).read(pk);
    if (!row) return std::nullopt;
    std::vector<QJsonValue> values;
    values.reserve(row->values.size());
    for (const FieldValue& value : row->values)
        values.push_back(fieldToJson(value));
    return values;
}

bool markRow(Database& db, Ledger& ledger, const Entity& entity, qint64 pk, const QString& device) {
    const int index = mirroredIndex(entity.number);
    if (index < 0 || pk <= 0) return false;
    const std::optional<qint64> version = rowsOf(db, index).version(pk);
    std::optional<Mark> mark = ledger.byRow(entity.number, pk);
    if (mark && version && mark->opt == *version) return false; // the version the mirror knows
    std::optional<std::vector<QJsonValue>> values;
    if (version) {
        values = rowValues(db, index, pk);
        const QString identity = values ? recordName(entity.number, *values) : QString();
        if (identity.isEmpty()) return false;
        if (mark && !nameFits(mark->name, identity)) {
            // The row took another identity: the record it was is gone here.
            mark->state.deleted =
                Stamp{versionStamp(mark->modified, changedAt(db, entity, pk)), device};
            mark->row = 0;
            mark->opt = 0;
            mark->modified = mark->state.deleted->time;
            mark->author = device;
            mark->pending = true;
            ledger.write(*mark);
            mark.reset();
        }
        if (!mark) mark = markFor(db, ledger, identity, entity.number, pk);
    } else if (!mark) {
        return false; // came and went unseen
    }
    const bool changed = noteLocalVersion(db, *mark, entity, pk, version, values, device);
    ledger.write(*mark);
    return changed;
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

bool applyVersion(Database& db, Ledger& ledger, const RecordVersion& incoming,
                  const QString& device, bool& records) {
    const int index = mirroredIndex(incoming.entity);
    if (index < 0) return false; // a type this build does not know
    const Entity& entity = *mirroredEntities()[size_t(index)];
    if (!incoming.fields.empty() && incoming.fields.size() != entity.columns.size())
        return false; // a shape this build does not know
    const qint64 latest = QDateTime::currentMSecsSinceEpoch() + stampLeadMs;
    if (!stampedBy(incoming, latest)) return false; // a change from the future: see stampLeadMs
    // A deletion an earlier build's mirror kept under the name this version says the record had
    // there: it rides along from now on.
    std::optional<RecordVersion> withDeletion;
    if (!incoming.legacyName.isEmpty()) {
        if (const std::optional<Stamp> gone =
                takeLegacyDeletion(db, incoming.legacyName, incoming.entity);
            gone && gone->time <= latest) {
            withDeletion = incoming;
            if (!withDeletion->deleted || *withDeletion->deleted < *gone)
                withDeletion->deleted = gone;
        }
    }
    const RecordVersion& version = withDeletion ? *withDeletion : incoming;
    EntityRows rows = rowsOf(db, index);
    std::optional<Mark> mark = ledger.byName(incoming.name);
    bool noted = false; // the mark now holds a local change it lacked
    if (mark) {
        if (mark->entity != incoming.entity) return false;
        // A local change not marked yet (it waits for the next compare) is a version too.
        if (mark->row != 0) {
            const std::optional<qint64> version = rows.version(mark->row);
            if (!version || *version != mark->opt) {
                const auto values = version ? rowValues(db, index, mark->row) : std::nullopt;
                noted = noteLocalVersion(db, *mark, entity, mark->row, version, values, device);
            }
        }
    } else if (!incoming.fields.empty()) {
        // The same record in this store, not compared yet (a copy of the store, say).
        if (const auto leading = storeValues(index, incoming.fields, identityFields(index))) {
            for (const qint64 pk : rows.withLeading(*leading)) {
                if (ledger.byRow(entity.number, pk)) continue;
                const auto values = rowValues(db, index, pk);
                const QString identity = values ? recordName(entity.number, *values) : QString();
                if (identity != incoming.name && duplicateName(identity, pk) != incoming.name)
                    continue;
                mark = Mark{};
                mark->name = incoming.name;
                mark->entity = entity.number;
                noted = noteLocalVersion(db, *mark, entity, pk, rows.version(pk), values, device);
                break;
            }
        }
    }
    if (!mark) {
        mark = Mark{};
        mark->name = incoming.name;
        mark->entity = entity.number;
        mark->state.name = incoming.name;
        mark->state.entity = entity.number;
    }
    RecordVersion state = mark->state;
    if (!mergeVersion(state, version)) {
        if (noted) ledger.write(*mark);
        return noted;
    }
    if (state.isDeleted() || state.fields.empty()) {
        if (mark->row != 0) {
            rows.remove({mark->row});
            forgetChange(db, entity, mark->row);
            records = true;
        }
        mark->row = 0;
        mark->opt = 0;
    } else {
        const auto values = storeValues(index, state.fields, entity.columns.size());
        if (!values) {
            qCWarning(mirrorLog, "Mirror: skipped the record %s, whose fields can't be read.",
                      qPrintable(incoming.name));
            if (noted) ledger.write(*mark);
            return noted;
        }
        std::optional<qint64> opt;
        if (mark->row != 0) opt = rows.update(mark->row, *values, allFields(entity));
        if (opt) {
            mark->opt = *opt;
        } else {
            mark->row = rows.insert(*values);
            mark->opt = 1;
        }
        records = true;
    }
    mark->state = std::move(state);
    const Stamp last = mark->state.latest();
    mark->modified = last.time;
    mark->author = last.author;
    // The deletion kept here is news to the device that sent the version: it goes out.
    if (withDeletion) mark->pending = true;
    ledger.write(*mark);
    return true;
}

std::optional<QString> readState(Database& db, const QString& key) {
    CachedStatement s = db.cached("SELECT ZVALUE FROM Z_MIRRORSTATE WHERE ZKEY = ?");
    s->bind(1, key);
    if (!s->step() || s->isNull(0)) return std::nullopt;
    return s->text(0);
}

void writeState(Database& db, const QString& key, const QString& value) {
    CachedStatement s =
        db.cached("INSERT OR REPLACE INTO Z_MIRRORSTATE (ZKEY, ZVALUE) VALUES (?, ?)");
    s->bind(1, key);
    s->bind(2, value);
    s->step();
}

void keepLegacyDeletion(Database& db, const QString& legacyName, int entity, const Stamp& stamp) {
    CachedStatement s = db.cached(
        "INSERT INTO Z_MIRRORLEGACYGONE (ZNAME, ZENT, ZTIME, ZAUTHOR) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (ZNAME) DO UPDATE SET ZENT = excluded.ZENT, ZTIME = excluded.ZTIME, "
        "ZAUTHOR = excluded.ZAUTHOR WHERE (excluded.ZTIME, excluded.ZAUTHOR) > (ZTIME, ZAUTHOR)");
    s->bind(1, legacyName);
    s->bind(2, qint64(entity));
    s->bind(3, stamp.time);
    s->bind(4, stamp.author);
    s->step();
}

std::optional<Stamp> takeLegacyDeletion(Database& db, const QString& legacyName, int entity) {
    CachedStatement find =
        db.cached("SELECT ZTIME, ZAUTHOR FROM Z_MIRRORLEGACYGONE WHERE ZNAME = ? AND ZENT = ?");
    find->bind(1, legacyName);
    find->bind(2, qint64(entity));
    if (!find->step()) return std::nullopt;
    const Stamp stamp{find->integer(0), find->text(1)};
    find->reset();
    CachedStatement drop = db.cached("DELETE FROM Z_MIRRORLEGACYGONE WHERE ZNAME = ?");
    drop->bind(1, legacyName);
    drop->step();
    return stamp;
}

std::unordered_map<QString, QString> legacyNames(Database& db) {
    std::unordered_map<QString, QString> names;
    Statement s(db, "SELECT json_extract(CAST(ZSTATE AS TEXT), '$.o'), ZNAME FROM Z_MIRRORRECORD "
                    "WHERE ZSTATE IS NOT NULL AND json_valid(CAST(ZSTATE AS TEXT))");
    while (s.step())
        if (!s.isNull(0)) names.emplace(s.text(0), s.text(1));
    return names;
}

bool settleLegacyDeletions(Database& db, Ledger& ledger,
                           const std::unordered_map<QString, QString>& names, const QString& device,
                           bool& records) {
    std::vector<RecordVersion> found;
    {
        Statement s(db, "SELECT ZNAME, ZENT FROM Z_MIRRORLEGACYGONE");
        while (s.step()) {
            const auto name = names.find(s.text(0));
            if (name == names.end()) continue;
            RecordVersion version;
            version.name = name->second;
            version.entity = int(s.integer(1));
            version.legacyName = s.text(0);
            found.push_back(std::move(version));
        }
    }
    bool wrote = false;
    for (const RecordVersion& version : found)
        wrote = applyVersion(db, ledger, version, device, records) || wrote;
    return wrote;
}

void rekeyLedger(Database& db) {
    if (readState(db, QStringLiteral("names")) == QLatin1String("identity")) return;
    Ledger ledger(db);
    std::set<QString> taken;
    std::vector<qint64> dropped;
    std::vector<Mark> marks;
    for (qint64 after = 0;;) {
        std::vector<Mark> slice = ledger.all(after, 1000);
        if (slice.empty()) break;
        after = slice.back().id;
        for (Mark& mark : slice)
            marks.push_back(std::move(mark));
    }
    // Out of the way of the new names first.
    {
        Statement park(db, "UPDATE Z_MIRRORRECORD SET ZNAME = '~' || ZNAME");
        park.step();
    }
    for (Mark& mark : marks) {
        const int index = mirroredIndex(mark.entity);
        std::optional<std::vector<QJsonValue>> values;
        std::optional<qint64> version;
        if (index >= 0 && mark.row != 0) {
            version = rowsOf(db, index).version(mark.row);
            if (version) values = rowValues(db, index, mark.row);
        }
        // The one time an earlier build kept for the record; for a row written since it was
        // last sent (by another program, say), the time of that write.
        Stamp stamp = legacyStamp(mark.modified, mark.author);
        if (index >= 0 && mark.row != 0 && (!version || *version != mark.opt)) {
            const Entity& entity = *mirroredEntities()[size_t(index)];
            stamp.time = versionStamp(mark.modified, changedAt(db, entity, mark.row));
        }
        const QString identity = values ? recordName(mark.entity, *values) : QString();
        if (identity.isEmpty()) {
            // Gone here: the deletion names no fields, and waits for a version that knew the
            // record by its old name (one this store takes in from the old mirror or another
            // device).
            if (index >= 0 && !values) keepLegacyDeletion(db, mark.name, mark.entity, stamp);
            dropped.push_back(mark.id);
            continue;
        }
        QString name = identity;
        if (taken.count(name)) name = duplicateName(identity, mark.row);
        taken.insert(name);
        RecordVersion state;
        state.legacyName = mark.name;
        for (const QJsonValue& value : *values)
            state.fields.push_back({value, stamp});
        if (*version != mark.opt) {
            mark.opt = *version;
            mark.pending = true;
        }
        mark.name = name;
        mark.modified = stamp.time;
        mark.author = stamp.author;
        mark.state = std::move(state);
        ledger.write(mark);
    }
    for (const qint64 id : dropped) {
        Statement drop(db, "DELETE FROM Z_MIRRORRECORD WHERE Z_PK = ?");
        drop.bind(1, id);
        drop.step();
    }
    db.exec("DELETE FROM Z_MIRRORSTATE WHERE ZKEY IN ('seenSeq', 'seenTag')");
    writeState(db, QStringLiteral("names"), QStringLiteral("identity"));
    // What the earlier build's mirror held is known to other devices under names they no
    // longer use: everything goes out again under the new ones.
    if (!marks.empty()) writeState(db, QString::fromLatin1(publishAllKey), QStringLiteral("1"));
}

} // namespace quillet
