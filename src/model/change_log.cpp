#include "model/change_log.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/sqlite_handle.h"
#include "model/todo_task.h"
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

QByteArray trigger(const Entity& entity, const char* event, const char* row) {
    const QByteArray table(entity.table);
    const QByteArray key = QByteArray(row) + ".Z_PK";
    // A row whose Z_PK is no integer is no record (a table another tool made); not stamped.
    return "CREATE TRIGGER IF NOT EXISTS Z_" + table + "_" + event + "_STAMP AFTER " + event +
           " ON " + table + " WHEN typeof(" + key + ") = 'integer' BEGIN INSERT OR REPLACE " +
           "INTO Z_CHANGE (ZENT, ZROW, ZCHANGEDAT) VALUES (" + QByteArray::number(entity.number) +
           ", " + key + ", " + nowMs + "); END;";
}

} // namespace

bool hasChangeLog(Database& db) {
    Statement count(db, "SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND "
                        "name = 'Z_CHANGE') OR (type = 'trigger' AND name GLOB 'Z_*_STAMP')");
    return count.step() && count.integer(0) == qint64(1 + entities().size() * events().size());
}

void prepareChangeLog(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS Z_CHANGE (ZENT INTEGER NOT NULL, ZROW INTEGER NOT NULL, "
            "ZCHANGEDAT INTEGER NOT NULL, PRIMARY KEY (ZENT, ZROW)) WITHOUT ROWID");
    for (const Entity* entity : entities())
        for (const auto& [event, row] : events())
            db.exec(trigger(*entity, event, row).constData());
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

} // namespace quillet
