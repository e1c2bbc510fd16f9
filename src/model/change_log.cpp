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
    // Each entry is taken away and made anew rather than replaced: a conflict clause of the
    // statement that fires the trigger (UPDATE OR IGNORE, say) would override one here.
    const QByteArray ofRow = " WHERE ZENT = " + ent + " AND ZROW = " + key + "; ";
    return "CREATE TRIGGER IF NOT EXISTS " + triggerName(entity, event) + " AFTER " + event +
           " ON " + table + " WHEN typeof(" + key + ") = 'integer' BEGIN DELETE FROM Z_CHANGE" +
           ofRow + "INSERT INTO Z_CHANGE (ZENT, ZROW, ZCHANGEDAT) VALUES (" + ent + ", " + key +
           ", " + nowMs + "); DELETE FROM Z_CHANGEORDER" + ofRow +
           "INSERT INTO Z_CHANGEORDER (ZENT, ZROW) VALUES (" + ent + ", " + key + "); END;";
}

// Every trigger, with the tables: the stamp table, the numbering, and the nine triggers, each
// of which numbers the writes (an earlier build's triggers only stamp them).
constexpr const char* countLogParts =
    "SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name IN ('Z_CHANGE', "
    "'Z_CHANGEORDER')) OR (type = 'trigger' AND name GLOB 'Z_*_STAMP' AND "
    "sql LIKE '%Z_CHANGEORDER%')";

size_t entityIndex(int number) {
    for (size_t i = 0; i < entities().size(); ++i)
        if (entities()[i]->number == number) return i;
    return entities().size();
}

// Tells apart this file's cached statements of each entity.
const char highestKeyTag = 0;

} // namespace

bool hasChangeLog(Database& db) {
    CachedStatement count = db.cached(countLogParts);
    return count->step() && count->integer(0) == qint64(2 + entities().size() * events().size());
}

void prepareChangeLog(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS Z_CHANGE (ZENT INTEGER NOT NULL, ZROW INTEGER NOT NULL, "
            "ZCHANGEDAT INTEGER NOT NULL, PRIMARY KEY (ZENT, ZROW)) WITHOUT ROWID;"
            "CREATE TABLE IF NOT EXISTS Z_CHANGEORDER (ZSEQ INTEGER PRIMARY KEY AUTOINCREMENT, "
            "ZENT INTEGER NOT NULL, ZROW INTEGER NOT NULL, UNIQUE (ZENT, ZROW))");
    for (const Entity* entity : entities()) {
        for (const auto& [event, row] : events()) {
            const QByteArray name = triggerName(*entity, event);
            Statement earlier(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND "
                                  "name = ? AND sql NOT LIKE '%Z_CHANGEORDER%'");
            earlier.bind(1, QString::fromLatin1(name));
            const bool replace = earlier.step();
            earlier.reset();
            if (replace) db.exec(QByteArray("DROP TRIGGER " + name).constData());
            db.exec(trigger(*entity, event, row).constData());
        }
    }
}

std::optional<qint64> changedAt(Database& db, const Entity& entity, qint64 pk) {
    CachedStatement s = db.cached("SELECT ZCHANGEDAT FROM Z_CHANGE WHERE ZENT = ? AND ZROW = ?");
    s->bind(1, qint64(entity.number));
    s->bind(2, pk);
    return s->step() ? std::optional<qint64>(s->integer(0)) : std::nullopt;
}

ChangeTimesInOrder::ChangeTimesInOrder(Database& db, const Entity& entity)
    : select_(db.cached("SELECT ZROW, ZCHANGEDAT FROM Z_CHANGE WHERE ZENT = ? ORDER BY ZROW")) {
    select_->bind(1, qint64(entity.number));
    have_ = select_->step();
}

std::optional<qint64> ChangeTimesInOrder::at(qint64 pk) {
    while (have_ && select_->integer(0) < pk)
        have_ = select_->step();
    if (have_ && select_->integer(0) == pk) return select_->integer(1);
    return std::nullopt;
}

void forgetChange(Database& db, const Entity& entity, qint64 pk) {
    CachedStatement s = db.cached("DELETE FROM Z_CHANGE WHERE ZENT = ? AND ZROW = ?");
    s->bind(1, qint64(entity.number));
    s->bind(2, pk);
    s->step();
}

ChangeMark ChangeMark::of(Database& db) {
    ChangeMark mark;
    CachedStatement schema = db.cached("PRAGMA schema_version");
    mark.schema_ = schema->step() ? schema->integer(0) : 0;
    if (!hasChangeLog(db)) return mark;
    CachedStatement last =
        db.cached("SELECT ZSEQ, ZENT, ZROW FROM Z_CHANGEORDER ORDER BY ZSEQ DESC LIMIT 1");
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
        CachedStatement held =
            db.cached("SELECT ZSEQ FROM Z_CHANGEORDER WHERE ZENT = ? AND ZROW = ?");
        held->bind(1, qint64(since.lastEntity_));
        held->bind(2, since.lastRow_);
        if (!held->step() || held->integer(0) < since.number_) return std::nullopt;
    }
    CachedStatement written =
        db.cached("SELECT ZENT, ZROW FROM Z_CHANGEORDER WHERE ZSEQ > ? ORDER BY ZSEQ LIMIT ?");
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
    CachedStatement last = db.cached("SELECT max(ZSEQ) FROM Z_CHANGEORDER");
    return last->step() && !last->isNull(0) ? last->integer(0) == mark.number_ : mark.number_ == 0;
}

} // namespace quillet
