#include "model/change_log.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/sqlite_handle.h"
#include "model/todo_task.h"
#include <algorithm>
#include <array>

namespace quillet {

namespace {

// SQLite's clock as ms since 1970 UTC: one value for every use within one statement.
constexpr const char* nowMs = "CAST(round((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER)";

const std::array<const Entity*, 3>& entities() {
    static const std::array<const Entity*, 3> all{&TodoTask::entity(), &DailyTask::entity(),
                                                  &DailyCheck::entity()};
    return all;
}

// Each write that stamps a row, with the name of the row's values in its trigger.
const std::array<std::pair<const char*, const char*>, 3>& events() {
    static const std::array<std::pair<const char*, const char*>, 3> all{
        {{"INSERT", "NEW"}, {"UPDATE", "NEW"}, {"DELETE", "OLD"}}};
    return all;
}

QByteArray triggerName(const Entity& entity, const char* event) {
    return "Z_" + QByteArray(entity.table) + "_" + event + "_STAMP";
}

QByteArray trigger(const Entity& entity, const char* event, const char* row) {
    const QByteArray table(entity.table);
    const QByteArray key = QByteArray(row) + ".Z_PK";
    const QByteArray ent = QByteArray::number(entity.number);
    // A row whose Z_PK is no integer is no record (a table another tool made); not stamped.
    // One upsert stamps and numbers the row: its DO UPDATE holds whatever conflict clause the
    // statement that fires the trigger carries (UPDATE OR IGNORE, say), where a plain INSERT OR
    // REPLACE here would take that clause instead. No entry is ever taken away, so the next
    // number is always higher than any given before.
    return "CREATE TRIGGER IF NOT EXISTS " + triggerName(entity, event) + " AFTER " + event +
           " ON " + table + " WHEN typeof(" + key +
           ") = 'integer' BEGIN INSERT INTO Z_CHANGE (ZENT, ZROW, ZCHANGEDAT, ZSEQ) VALUES (" +
           ent + ", " + key + ", " + nowMs +
           ", (SELECT coalesce(max(ZSEQ), 0) + 1 FROM Z_CHANGE)) ON CONFLICT (ZENT, ZROW) DO "
           "UPDATE SET ZCHANGEDAT = excluded.ZCHANGEDAT, ZSEQ = excluded.ZSEQ; END;";
}

// Every part of the log: the table, the index of its numbers, and the nine triggers, each of
// which numbers the writes (an earlier build's triggers only stamp them).
constexpr const char* countLogParts =
    "SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name = 'Z_CHANGE') OR "
    "(type = 'index' AND name = 'Z_CHANGE_ZSEQ') OR (type = 'trigger' AND name GLOB "
    "'Z_*_STAMP' AND sql LIKE '%ZSEQ%')";

size_t entityIndex(int number) {
    for (size_t i = 0; i < entities().size(); ++i)
        if (entities()[i]->number == number) return i;
    return entities().size();
}

// The number, entity and row of the latest write that has a number.
CachedStatement highestNumbered(Database& db) {
    return db.cached("SELECT ZSEQ, ZENT, ZROW FROM Z_CHANGE WHERE ZSEQ IS NOT NULL ORDER BY ZSEQ "
                     "DESC LIMIT 1");
}

// Tells apart this file's cached statements of each entity.
const char highestKeyTag = 0;

// Drops every trigger of the log that is there.
void dropTriggers(Database& db) {
    for (const Entity* entity : entities())
        for (const auto& [event, row] : events())
            db.exec(
                QByteArray("DROP TRIGGER IF EXISTS " + triggerName(*entity, event)).constData());
}

// Makes every trigger of the log that is missing.
void makeTriggers(Database& db) {
    for (const Entity* entity : entities())
        for (const auto& [event, row] : events())
            db.exec(trigger(*entity, event, row).constData());
}

} // namespace

bool hasChangeLog(Database& db) {
    CachedStatement count = db.cached(countLogParts);
    return count->step() && count->integer(0) == qint64(2 + entities().size() * events().size());
}

void prepareChangeLog(Database& db) {
    // An earlier build's table holds stamps without numbers, and one of them kept its numbers
    // apart: the stamps stay, the numbering starts afresh. Its triggers go first, as they
    // name the table being rebuilt.
    Statement columns(db, "SELECT count(*) FROM pragma_table_info('Z_CHANGE')");
    const bool exists = columns.step() && columns.integer(0) > 0;
    columns.reset();
    Statement numbered(db, "SELECT count(*) FROM pragma_table_info('Z_CHANGE') "
                           "WHERE name = 'ZSEQ'");
    const bool hasNumbers = numbered.step() && numbered.integer(0) > 0;
    numbered.reset();
    if (exists && !hasNumbers) {
        dropTriggers(db);
        db.exec("ALTER TABLE Z_CHANGE RENAME TO Z_CHANGE_EARLIER");
    }
    // A time let go of is NULL; the row keeps its number.
    db.exec("CREATE TABLE IF NOT EXISTS Z_CHANGE (ZENT INTEGER NOT NULL, ZROW INTEGER NOT NULL, "
            "ZCHANGEDAT INTEGER, ZSEQ INTEGER, PRIMARY KEY (ZENT, ZROW)) WITHOUT ROWID");
    if (exists && !hasNumbers)
        db.exec("INSERT INTO Z_CHANGE (ZENT, ZROW, ZCHANGEDAT) SELECT ZENT, ZROW, ZCHANGEDAT "
                "FROM Z_CHANGE_EARLIER; DROP TABLE Z_CHANGE_EARLIER");
    db.exec("DROP TABLE IF EXISTS Z_CHANGEORDER;"
            "CREATE INDEX IF NOT EXISTS Z_CHANGE_ZSEQ ON Z_CHANGE (ZSEQ)");
    // An earlier build's triggers only stamp: they make way for ones that also number.
    for (const Entity* entity : entities()) {
        for (const auto& [event, row] : events()) {
            const QByteArray name = triggerName(*entity, event);
            Statement earlier(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND "
                                  "name = ? AND sql NOT LIKE '%ZSEQ%'");
            earlier.bind(1, QString::fromLatin1(name));
            const bool replace = earlier.step();
            earlier.reset();
            if (replace) db.exec(QByteArray("DROP TRIGGER " + name).constData());
        }
    }
    makeTriggers(db);
}

BulkChangeLog::BulkChangeLog(Database& db) : db_(db) {
    dropTriggers(db_);
}

void BulkChangeLog::note(const Entity& entity, qint64 pk) {
    rows_.at(entityIndex(entity.number)).push_back(pk);
}

void BulkChangeLog::write() {
    Statement first(db_,
                    QByteArray("SELECT coalesce(max(ZSEQ), 0) + 1, ") + nowMs + " FROM Z_CHANGE");
    first.step();
    qint64 number = first.integer(0);
    const qint64 now = first.integer(1);
    first.reset();
    // One statement per entity over its keys in order, so each page of the log is written once.
    Statement stamp(db_, "INSERT INTO Z_CHANGE (ZENT, ZROW, ZCHANGEDAT, ZSEQ) SELECT ?1, value, "
                         "?2, ?3 + key FROM json_each(?4) WHERE true ON CONFLICT (ZENT, ZROW) DO "
                         "UPDATE SET ZCHANGEDAT = excluded.ZCHANGEDAT, ZSEQ = excluded.ZSEQ");
    for (size_t i = 0; i < rows_.size(); ++i) {
        std::vector<qint64>& rows = rows_[i];
        if (rows.empty()) continue;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        stamp.bind(1, qint64(entities()[i]->number));
        stamp.bind(2, now);
        stamp.bind(3, number);
        stamp.bind(4, keyArray(rows));
        while (stamp.step()) {
        }
        stamp.reset();
        number += qint64(rows.size());
    }
    makeTriggers(db_);
}

std::optional<qint64> changedAt(Database& db, const Entity& entity, qint64 pk) {
    CachedStatement s = db.cached("SELECT ZCHANGEDAT FROM Z_CHANGE WHERE ZENT = ? AND ZROW = ?");
    s->bind(1, qint64(entity.number));
    s->bind(2, pk);
    return s->step() && !s->isNull(0) ? std::optional<qint64>(s->integer(0)) : std::nullopt;
}

ChangeTimesInOrder::ChangeTimesInOrder(Database& db, const Entity& entity)
    : select_(db.cached("SELECT ZROW, ZCHANGEDAT FROM Z_CHANGE WHERE ZENT = ? ORDER BY ZROW")) {
    select_->bind(1, qint64(entity.number));
    have_ = select_->step();
}

std::optional<qint64> ChangeTimesInOrder::at(qint64 pk) {
    while (have_ && select_->integer(0) < pk)
        have_ = select_->step();
    if (have_ && select_->integer(0) == pk && !select_->isNull(1)) return select_->integer(1);
    return std::nullopt;
}

void forgetChange(Database& db, const Entity& entity, qint64 pk) {
    // The row keeps its number: whoever looks for the writes since an earlier mark finds it.
    CachedStatement s =
        db.cached("UPDATE Z_CHANGE SET ZCHANGEDAT = NULL WHERE ZENT = ? AND ZROW = ?");
    s->bind(1, qint64(entity.number));
    s->bind(2, pk);
    s->step();
}

ChangeMark ChangeMark::of(Database& db) {
    ChangeMark mark;
    CachedStatement schema = db.cached("PRAGMA schema_version");
    mark.schema_ = schema->step() ? schema->integer(0) : 0;
    if (!hasChangeLog(db)) return mark;
    CachedStatement last = highestNumbered(db);
    if (last->step()) {
        mark.number_ = last->integer(0);
        mark.lastEntity_ = int(last->integer(1));
        mark.lastRow_ = last->integer(2);
    }
    for (size_t i = 0; i < entities().size(); ++i) {
        const Entity& entity = *entities()[i];
        CachedStatement highest = db.cached({&highestKeyTag, quint64(entity.number)}, [&] {
            return QByteArray("SELECT max(Z_PK) FROM ") + entity.table;
        });
        if (!highest->step()) return mark;
        if (highest->isNull(0)) continue;        // an empty table
        if (!highest->isInteger(0)) return mark; // keys that are no row ids
        mark.highestKeys_[i] = highest->integer(0);
    }
    mark.tells_ = true;
    return mark;
}

const std::vector<qint64>& ChangedRows::of(const Entity& entity) const {
    static const std::vector<qint64> none;
    const size_t index = entityIndex(entity.number);
    return index < rows.size() ? rows[index] : none;
}

std::optional<ChangedRows> changesSince(Database& db, const ChangeMark& since, size_t limit) {
    if (!since.tells_) return std::nullopt;
    ChangedRows changes;
    changes.now = ChangeMark::of(db);
    const ChangeMark& now = changes.now;
    if (!now.tells_ || now.schema_ != since.schema_ || now.number_ < since.number_)
        return std::nullopt;
    if (since.number_ > 0) {
        // The row that held the mark's number holds it still, or a later one.
        CachedStatement held = db.cached("SELECT ZSEQ FROM Z_CHANGE WHERE ZENT = ? AND ZROW = ?");
        held->bind(1, qint64(since.lastEntity_));
        held->bind(2, since.lastRow_);
        if (!held->step() || held->isNull(0) || held->integer(0) < since.number_)
            return std::nullopt;
    }
    CachedStatement written =
        db.cached("SELECT ZENT, ZROW FROM Z_CHANGE WHERE ZSEQ > ? ORDER BY ZSEQ LIMIT ?");
    written->bind(1, since.number_);
    written->bind(2, qint64(limit) + 1);
    size_t count = 0;
    while (written->step()) {
        if (++count > limit) return std::nullopt;
        const size_t index = entityIndex(int(written->integer(0)));
        if (index < changes.rows.size()) changes.rows[index].push_back(written->integer(1));
    }
    for (size_t i = 0; i < changes.rows.size(); ++i) {
        std::vector<qint64>& rows = changes.rows[i];
        std::sort(rows.begin(), rows.end());
        // Rows past the old highest key are inserted, and a highest key that went away was
        // deleted: either is a write the numbering holds.
        const qint64 before = since.highestKeys_[i], after = now.highestKeys_[i];
        if (before != after &&
            !std::binary_search(rows.begin(), rows.end(), std::max(before, after)))
            return std::nullopt;
    }
    return changes;
}

bool nothingWrittenSince(Database& db, const ChangeMark& mark) {
    if (!mark.tells_) return false;
    CachedStatement schema = db.cached("PRAGMA schema_version");
    if (!schema->step() || schema->integer(0) != mark.schema_) return false;
    // The same row holds the same highest number: a number given again (an earlier build's
    // trigger cleared the highest) is not taken for the one the mark saw.
    CachedStatement last = highestNumbered(db);
    if (!last->step()) return mark.number_ == 0;
    return last->integer(0) == mark.number_ && int(last->integer(1)) == mark.lastEntity_ &&
           last->integer(2) == mark.lastRow_;
}

} // namespace quillet
