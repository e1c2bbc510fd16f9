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

QByteArray trigger(const Entity& entity, const char* event, const char* row) {
    const QByteArray table(entity.table);
    return "CREATE TRIGGER IF NOT EXISTS Z_" + table + "_" + event + "_STAMP AFTER " + event +
           " ON " + table + " BEGIN INSERT OR REPLACE INTO Z_CHANGE (ZENT, ZROW, ZCHANGEDAT) " +
           "VALUES (" + QByteArray::number(entity.number) + ", " + row + ".Z_PK, " + nowMs +
           "); END;";
}

} // namespace

void prepareChangeLog(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS Z_CHANGE (ZENT INTEGER NOT NULL, ZROW INTEGER NOT NULL, "
            "ZCHANGEDAT INTEGER NOT NULL, PRIMARY KEY (ZENT, ZROW)) WITHOUT ROWID");
    const std::array<const Entity*, 3> entities{&TodoTask::entity(), &DailyTask::entity(),
                                                &DailyCheck::entity()};
    for (const Entity* entity : entities) {
        db.exec(trigger(*entity, "INSERT", "NEW").constData());
        db.exec(trigger(*entity, "UPDATE", "NEW").constData());
        db.exec(trigger(*entity, "DELETE", "OLD").constData());
    }
}

std::optional<qint64> changedAt(Database& db, const Entity& entity, qint64 pk) {
    CachedStatement s = db.cached("SELECT ZCHANGEDAT FROM Z_CHANGE WHERE ZENT = ? AND ZROW = ?");
    s->bind(1, qint64(entity.number));
    s->bind(2, pk);
    return s->step() ? std::optional<qint64>(s->integer(0)) : std::nullopt;
}

void forgetChange(Database& db, const Entity& entity, qint64 pk) {
    CachedStatement s = db.cached("DELETE FROM Z_CHANGE WHERE ZENT = ? AND ZROW = ?");
    s->bind(1, qint64(entity.number));
    s->bind(2, pk);
    s->step();
}

} // namespace quillet
