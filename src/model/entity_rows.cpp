#include "model/entity_rows.h"
#include "model/daily_check.h"
#include "model/store_date.h"
#include "model/store_error.h"
#include "model/title_limit.h"
#include "model/todo_task.h"
#include <algorithm>
#include <array>

namespace quillet {

namespace {

constexpr int rowColumns = 2; // Z_PK and Z_OPT come before the fields

// The statements of one entity in a connection's cache; an update is told apart by its fields.
enum Purpose : quint64 {
    SelectAll,
    SelectOne,
    Version,
    Insert,
    KeyOfRow,
    NewKey,
    Remove,
    Update,
    SelectRecent,
    SelectHistory,
    WithLeading
};

Database::StatementKey key(const Entity& entity, Purpose purpose, FieldMask fields = 0) {
    return {&entity, purpose | quint64(fields) << 8};
}

QByteArray fieldList(const Entity& entity) {
    QByteArray list;
    for (const Column& c : entity.columns)
        list += QByteArray(", ") + c.name;
    return list;
}

QByteArray selectSql(const Entity& entity, const char* tail) {
    return "SELECT Z_PK, Z_OPT" + fieldList(entity) + " FROM " + entity.table + tail;
}

bool hasColumn(const Entity& entity, const char* name) {
    return std::any_of(entity.columns.begin(), entity.columns.end(),
                       [&](const Column& c) { return qstrcmp(c.name, name) == 0; });
}

// Whether the entity's rows split into recent and history (see RowSet): they have a day.
bool hasHistory(const Entity& entity) {
    return hasColumn(entity, "ZDAY");
}

// Whether they are tasks, which are recent while open whatever their day.
bool hasOpenTasks(const Entity& entity) {
    return hasHistory(entity) && hasColumn(entity, "ZCOMPLETEDAT") &&
           hasColumn(entity, "ZDROPPEDAT");
}

// Whether a column holds a value that reads as a date: one between `low` and `high`, the
// readable range (bound parameters, or the range written out).
QByteArray holdsDate(const char* column, const QByteArray& low, const QByteArray& high) {
    return QByteArray("(typeof(") + column + ") IN ('integer', 'real') AND " + column +
           " BETWEEN " + low + " AND " + high + ")";
}

// The condition that makes a row history (see RowSet); ?1 binds the cutoff, ?2 and ?3 the
// readable range. Never NULL, so NOT of it is the recent rows exactly.
QByteArray historyCondition(const Entity& entity) {
    const QByteArray early = "(ZDAY IS NULL OR (typeof(ZDAY) IN ('integer', 'real') AND "
                             "ZDAY < ?1))";
    if (!hasOpenTasks(entity)) return early;
    return "(" + early + " AND (" + holdsDate("ZCOMPLETEDAT", "?2", "?3") + " OR " +
           holdsDate("ZDROPPEDAT", "?2", "?3") + "))";
}

// A task that is neither done nor dropped, with the readable range written out: the same text
// in a query and in the partial index of prepareRecentIndexes lets the query use the index.
QByteArray openTaskCondition() {
    const QByteArray low = QByteArray::number(firstStoreSeconds, 'g', 17);
    const QByteArray high = QByteArray::number(lastStoreSeconds, 'g', 17);
    return "NOT (" + holdsDate("ZCOMPLETEDAT", low, high) + " OR " +
           holdsDate("ZDROPPEDAT", low, high) + ")";
}

// The recent rows: NOT historyCondition, written so that the indexes of prepareRecentIndexes
// find them without reading the whole table (the keys from the indexes, then each row by its
// key, in key order). `ZDAY >= ?1` is NOT of the day's part of the history (a value that is no
// number sorts above every number; NULL is history); the open tasks are the rest.
QByteArray recentSql(const Entity& entity) {
    const QByteArray table(entity.table);
    QByteArray keys = "SELECT Z_PK FROM " + table + " WHERE ZDAY >= ?1";
    if (hasOpenTasks(entity))
        keys += " UNION ALL SELECT Z_PK FROM " + table + " WHERE " + openTaskCondition();
    return selectSql(entity, (" WHERE Z_PK IN (" + keys + ") ORDER BY Z_PK").constData());
}

// The record types with a history, whose recent rows have indexes.
const std::array<const Entity*, 2>& withHistory() {
    static const std::array<const Entity*, 2> all{&TodoTask::entity(), &DailyCheck::entity()};
    return all;
}

QByteArray indexName(const Entity& entity, const char* what) {
    return "Z_" + QByteArray(entity.table) + "_" + what;
}

CachedStatement selectRows(Database& db, const Entity& entity, RowSet set) {
    if (set == RowSet::all)
        return db.cached(key(entity, SelectAll),
                         [&] { return selectSql(entity, " ORDER BY Z_PK"); });
    const bool history = set == RowSet::history;
    return db.cached(key(entity, history ? SelectHistory : SelectRecent), [&] {
        if (!hasHistory(entity)) // all rows are recent
            return selectSql(entity, history ? " WHERE 0 ORDER BY Z_PK" : " ORDER BY Z_PK");
        if (!history) return recentSql(entity);
        return selectSql(entity,
                         (" WHERE " + historyCondition(entity) + " ORDER BY Z_PK").constData());
    });
}

FieldValue readColumn(const Statement& row, int column, ColumnType type, DateReading dates) {
    if (row.isNull(column)) return {};
    switch (type) {
    case ColumnType::Uuid: {
        const QByteArray bytes = row.blob(column);
        if (bytes.size() != 16) return {}; // not a UUID: none
        return QUuid::fromRfc4122(bytes);
    }
    case ColumnType::Text: {
        // Every text field is a title: taken up to the title's limit, whatever the file holds.
        return boundedTitleFromUtf8(row.utf8(column));
    }
    case ColumnType::Integer:
        return row.integer(column);
    case ColumnType::Date:
        const Qt::TimeSpec spec = dates == DateReading::Utc ? Qt::UTC : Qt::LocalTime;
        if (const auto date = fromStoreSeconds(row.real(column), spec)) return *date;
        return {}; // a date out of any calendar's reach reads as none (and stays in the file)
    }
    return {};
}

void bindValue(Statement& statement, int index, const FieldValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                statement.bindNull(index);
            else if constexpr (std::is_same_v<V, QUuid>)
                statement.bind(index, v.toRfc4122());
            else if constexpr (std::is_same_v<V, QString>)
                statement.bind(index, v);
            else if constexpr (std::is_same_v<V, qint64>)
                statement.bind(index, v);
            else
                statement.bind(index, toStoreSeconds(v));
        },
        value);
}

} // namespace

void prepareRecentIndexes(Database& db) {
    for (const Entity* entity : withHistory()) {
        const QByteArray table(entity->table);
        db.exec(("CREATE INDEX IF NOT EXISTS " + indexName(*entity, "ZDAY") + " ON " + table +
                 " (ZDAY)")
                    .constData());
        if (hasOpenTasks(*entity))
            db.exec(("CREATE INDEX IF NOT EXISTS " + indexName(*entity, "OPEN") + " ON " + table +
                     " (Z_PK) WHERE " + openTaskCondition())
                        .constData());
    }
}

bool hasRecentIndexes(Database& db) {
    for (const Entity* entity : withHistory()) {
        Statement count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                            "(?, ?)");
        count.bind(1, QString::fromLatin1(indexName(*entity, "ZDAY")));
        count.bind(2, QString::fromLatin1(indexName(*entity, "OPEN")));
        if (!count.step() || count.integer(0) != (hasOpenTasks(*entity) ? 2 : 1)) return false;
    }
    return true;
}

RecentIndexesSetAside::RecentIndexesSetAside(Database& db) : db_(db) {
    for (const Entity* entity : withHistory())
        for (const char* what : {"ZDAY", "OPEN"})
            db_.exec(("DROP INDEX IF EXISTS " + indexName(*entity, what)).constData());
}

RecentIndexesSetAside::~RecentIndexesSetAside() {
    try {
        Transaction transaction(db_);
        prepareRecentIndexes(db_);
        transaction.commit();
    } catch (const StoreError&) {
        // The next opening of the store finds them missing and makes them.
    }
}

FieldMask allFields(const Entity& entity) {
    return entity.columns.size() >= 32 ? ~FieldMask(0)
                                       : (FieldMask(1) << entity.columns.size()) - 1;
}

EntityRows::EntityRows(Database& db, const Entity& entity, DateReading dates)
    : db_(db), entity_(entity), dates_(dates) {}

EntityRows::Cursor::Cursor(Database& db, const Entity& entity, DateReading dates, RowSet set,
                           double cutoff)
    : entity_(entity), dates_(dates), select_(selectRows(db, entity, set)) {
    if (set != RowSet::all && hasHistory(entity)) {
        select_->bind(1, cutoff);
        if (set == RowSet::history) {
            select_->bind(2, firstStoreSeconds);
            select_->bind(3, lastStoreSeconds);
        }
    }
}

bool EntityRows::Cursor::next() {
    while (select_->step()) {
        if (!select_->isInteger(0)) continue;
        const qint64 pk = select_->integer(0);
        if (pk <= lastPk_) continue; // not positive, or a key another row holds too
        lastPk_ = pk;
        return true;
    }
    return false;
}

qint64 EntityRows::Cursor::pk() const {
    return select_->integer(0);
}

qint64 EntityRows::Cursor::version() const {
    return select_->integer(1);
}

FieldValue EntityRows::Cursor::value(size_t field) const {
    const int column = int(field) + rowColumns;
    const ColumnType type = entity_.columns[field].type;
    if (type != ColumnType::Date || select_->isNull(column))
        return readColumn(*select_, column, type, dates_);
    if (lastDates_.empty()) lastDates_.resize(entity_.columns.size(), {qQNaN(), QDateTime()});
    auto& [seconds, date] = lastDates_[field];
    const double read = select_->real(column);
    if (read == seconds) return date; // never for NaN
    FieldValue value = readColumn(*select_, column, type, dates_);
    if (const QDateTime* made = std::get_if<QDateTime>(&value)) {
        seconds = read;
        date = *made;
    }
    return value;
}

std::vector<FieldValue> EntityRows::Cursor::values() const {
    std::vector<FieldValue> values;
    values.reserve(entity_.columns.size());
    for (size_t i = 0; i < entity_.columns.size(); ++i)
        values.push_back(value(i));
    return values;
}

std::optional<StoredRow> EntityRows::read(qint64 pk) {
    CachedStatement select =
        db_.cached(key(entity_, SelectOne), [&] { return selectSql(entity_, " WHERE Z_PK = ?"); });
    select->bind(1, pk);
    if (!select->step()) return std::nullopt;
    StoredRow row{pk, select->integer(1), {}};
    row.values.reserve(entity_.columns.size());
    for (size_t i = 0; i < entity_.columns.size(); ++i)
        row.values.push_back(
            readColumn(*select, int(i) + rowColumns, entity_.columns[i].type, dates_));
    return row;
}

std::vector<qint64> EntityRows::withLeading(const std::vector<FieldValue>& values) {
    const size_t count = std::min(values.size(), entity_.columns.size());
    CachedStatement select = db_.cached(key(entity_, WithLeading, FieldMask(count)), [&] {
        QByteArray sql = QByteArray("SELECT Z_PK FROM ") + entity_.table + " WHERE 1";
        for (size_t i = 0; i < count; ++i)
            sql += QByteArray(" AND ") + entity_.columns[i].name + " IS ?";
        return sql + " ORDER BY Z_PK";
    });
    for (size_t i = 0; i < count; ++i)
        bindValue(*select, int(i) + 1, values[i]);
    std::vector<qint64> rows;
    while (select->step())
        rows.push_back(select->integer(0));
    return rows;
}

void prepareLeadingIndex(Database& db, const Entity& entity, size_t columns) {
    QByteArray list;
    for (size_t i = 0; i < std::min(columns, entity.columns.size()); ++i)
        list += (i ? QByteArray(", ") : QByteArray()) + entity.columns[i].name;
    db.exec(("CREATE INDEX IF NOT EXISTS " + indexName(entity, "LEADING") + " ON " + entity.table +
             " (" + list + ")")
                .constData());
}

std::optional<qint64> EntityRows::version(qint64 pk) {
    CachedStatement select = db_.cached(key(entity_, Version), [&] {
        return QByteArray("SELECT Z_OPT FROM ") + entity_.table + " WHERE Z_PK = ?";
    });
    select->bind(1, pk);
    return select->step() ? std::optional<qint64>(select->integer(0)) : std::nullopt;
}

qint64 EntityRows::insert(const std::vector<FieldValue>& values) {
    {
        // No RETURNING: SQLite builds a temporary table for it at every insert, which costs
        // more than the insert itself. The key is looked up by the row id instead.
        CachedStatement insert = db_.cached(key(entity_, Insert), [&] {
            QByteArray sql = QByteArray("INSERT INTO ") + entity_.table + " (Z_ENT, Z_OPT" +
                             fieldList(entity_) + ") VALUES (?, 1";
            for (size_t i = 0; i < entity_.columns.size(); ++i)
                sql += ", ?";
            return sql + ")";
        });
        insert->bind(1, qint64(entity_.number));
        for (size_t i = 0; i < entity_.columns.size(); ++i)
            bindValue(*insert, int(i) + 2, values[i]);
        while (insert->step()) {
        }
    }
    // The row id of this insert: the triggers' own inserts don't change it once they end.
    const qint64 rowid = sqlite3_last_insert_rowid(db_.handle());
    if (!keyIsRowId_) {
        // Z_PK is the row id itself in the tables this program makes: AUTOINCREMENT is allowed
        // on no other column.
        int autoincrement = 0;
        keyIsRowId_ =
            sqlite3_table_column_metadata(db_.handle(), "main", entity_.table, "Z_PK", nullptr,
                                          nullptr, nullptr, nullptr, &autoincrement) == SQLITE_OK &&
            autoincrement;
    }
    if (*keyIsRowId_) return rowid;
    {
        CachedStatement keyOfRow = db_.cached(key(entity_, KeyOfRow), [&] {
            return QByteArray("SELECT Z_PK FROM ") + entity_.table + " WHERE rowid = ?";
        });
        keyOfRow->bind(1, rowid);
        if (keyOfRow->step() && keyOfRow->isInteger(0)) return keyOfRow->integer(0);
    }
    // A table whose Z_PK is not the row id (made by another tool) gives no key of its own:
    // the row gets the next one, so it is found again.
    CachedStatement newKey = db_.cached(key(entity_, NewKey), [&] {
        return QByteArray("UPDATE ") + entity_.table +
               " SET Z_PK = (SELECT coalesce(max(Z_PK), 0) + 1 FROM " + entity_.table +
               " WHERE typeof(Z_PK) = 'integer') WHERE rowid = ? RETURNING Z_PK";
    });
    newKey->bind(1, rowid);
    if (!newKey->step()) db_.fail(QStringLiteral("No key for a new row of %1").arg(entity_.table));
    const qint64 given = newKey->integer(0);
    while (newKey->step()) {
    }
    return given;
}

std::optional<qint64> EntityRows::update(qint64 pk, const std::vector<FieldValue>& values,
                                         FieldMask fields) {
    CachedStatement update = db_.cached(key(entity_, Update, fields), [&] {
        QByteArray sql = QByteArray("UPDATE ") + entity_.table + " SET Z_OPT = Z_OPT + 1";
        for (size_t i = 0; i < entity_.columns.size(); ++i)
            if (fields & (FieldMask(1) << i))
                sql += QByteArray(", ") + entity_.columns[i].name + " = ?";
        return sql + " WHERE Z_PK = ? RETURNING Z_OPT";
    });
    int index = 1;
    for (size_t i = 0; i < entity_.columns.size(); ++i)
        if (fields & (FieldMask(1) << i)) bindValue(*update, index++, values[i]);
    update->bind(index, pk);
    std::optional<qint64> version;
    if (update->step()) version = update->integer(0);
    while (update->step()) {
    }
    return version;
}

std::vector<qint64> EntityRows::remove(const std::vector<qint64>& pks) {
    std::vector<qint64> removed;
    if (pks.empty()) return removed;
    CachedStatement remove = db_.cached(key(entity_, Remove), [&] {
        return QByteArray("DELETE FROM ") + entity_.table +
               " WHERE Z_PK IN (SELECT value FROM json_each(?)) RETURNING Z_PK";
    });
    remove->bind(1, keyArray(pks));
    while (remove->step())
        removed.push_back(remove->integer(0));
    return removed;
}

qint64 dataVersion(Database& db) {
    CachedStatement pragma = db.cached("PRAGMA data_version");
    return pragma->step() ? pragma->integer(0) : 0;
}

} // namespace quillet
