#pragma once
#include "model/record.h"
#include "model/sqlite_handle.h"
#include <optional>
#include <vector>

namespace quillet {

// A set of an entity's fields, one bit per field in schema order (as records track changes).
using FieldMask = quint32;
FieldMask allFields(const Entity& entity);

// One record row as stored: its row id (Z_PK), its version (Z_OPT, raised by every write) and
// its fields in schema order.
struct StoredRow {
    qint64 pk = 0;
    qint64 version = 0;
    std::vector<FieldValue> values;
};

// Which rows a scan walks. The history is what the first screen of the window never shows: a
// closed task (done or dropped, with a date that reads as one) planned before the cutoff or
// never planned, and a check of a day before the cutoff (or of none). Dailies are never history.
// Recent is every other row. Either set is a complete part of the table; together they are all
// of it.
enum class RowSet { all, recent, history };

// The indexes that let the recent rows be read without reading whole tables; created when
// missing (inside the schema transaction). Throws StoreError.
void prepareRecentIndexes(Database& db);
// Whether they are all there. Throws StoreError.
bool hasRecentIndexes(Database& db);

// Drops the indexes of the recent rows of every record table while it lives, for one write of
// a great many rows (building them again once is far quicker than keeping them up row by row);
// they are made again when it goes, or, should that fail, by the next opening of the store.
// Throws StoreError when they can't be dropped.
class RecentIndexesSetAside {
public:
    explicit RecentIndexesSetAside(Database& db);
    ~RecentIndexesSetAside();
    RecentIndexesSetAside(const RecentIndexesSetAside&) = delete;
    RecentIndexesSetAside& operator=(const RecentIndexesSetAside&) = delete;

private:
    Database& db_;
};

// How EntityRows hands out dates: as local times, as records hold them, or as UTC times, the
// same instants without any zone lookup, for rows that are only passed on (the mirror).
enum class DateReading { Local, Utc };

// The one home of the SQL over one record type's table, through a connection's statement
// cache: the store's context and the mirror read and write record rows only through it.
// Every call throws StoreError on a failure of SQLite.
class EntityRows {
public:
    EntityRows(Database& db, const Entity& entity, DateReading dates = DateReading::Local);

    // Walks the table's rows in store order (Z_PK ascending). A row whose Z_PK is not a
    // positive integer, or one that repeats the key of the row before, can't be told apart
    // from a new record or from that row: it is passed over, and stays in the file as it is.
    class Cursor {
    public:
        // Rows of `set`; `cutoff` (store seconds) splits recent from history.
        Cursor(Database& db, const Entity& entity, DateReading dates, RowSet set = RowSet::all,
               double cutoff = 0);
        // Moves to the next usable row; false after the last.
        bool next();
        qint64 pk() const;
        qint64 version() const;
        // One field of the current row, or all of them in schema order.
        FieldValue value(size_t field) const;
        std::vector<FieldValue> values() const;

    private:
        const Entity& entity_;
        DateReading dates_;
        CachedStatement select_;
        qint64 lastPk_ = 0;
        // Each date column's last value read and its date: rows in key order often share a
        // day, and a local date costs a look-up under the C library's time-zone lock.
        mutable std::vector<std::pair<double, QDateTime>> lastDates_;
    };

    Cursor scan(RowSet set = RowSet::all, double cutoff = 0) const {
        return Cursor(db_, entity_, dates_, set, cutoff);
    }
    // The row `pk`, or none when there is no such row.
    std::optional<StoredRow> read(qint64 pk);
    // The rows whose first fields hold `values` (as many fields as values are given), in key
    // order; with prepareLeadingIndex, found through the index.
    std::vector<qint64> withLeading(const std::vector<FieldValue>& values);
    // The row's version, or none when there is no such row.
    std::optional<qint64> version(qint64 pk);
    // Adds a row of version 1 holding `values`; returns its Z_PK.
    qint64 insert(const std::vector<FieldValue>& values);
    // Writes the fields in `fields` from `values` and raises the version. Returns the new
    // version, or none when the row is gone.
    std::optional<qint64> update(qint64 pk, const std::vector<FieldValue>& values,
                                 FieldMask fields);
    // Deletes the rows `pks` in one statement; returns the keys of those that were there.
    std::vector<qint64> remove(const std::vector<qint64>& pks);

private:
    Database& db_;
    const Entity& entity_;
    DateReading dates_;
    std::optional<bool> keyIsRowId_; // whether Z_PK is the row id, once an insert asked
};

// An index on the first `columns` fields of `entity`'s table, created when missing, for
// EntityRows::withLeading. Throws StoreError.
void prepareLeadingIndex(Database& db, const Entity& entity, size_t columns);

// A number that changes whenever another connection commits to the file.
qint64 dataVersion(Database& db);

} // namespace quillet
