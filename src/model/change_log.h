#pragma once
#include "model/record.h"
#include "model/sqlite_handle.h"
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

namespace quillet {

// When each record row last changed, kept in the store file itself (table Z_CHANGE) by
// triggers on the record tables: every insert, update and delete of a row stamps the row's
// entity and Z_PK with the wall-clock time of the write, in ms since 1970 UTC. Being in the
// file, it is kept by every connection that writes the store — the window, a system action,
// this build or any later one — whether or not the store is mirrored. A deleted row keeps its
// stamp (row ids are never reused); whoever needed the time of the deletion lets the time go.
//
// The same triggers also number the writes (column ZSEQ): each write of a row gives that row
// the next number, higher than any given before, whatever the clock does, and a row keeps
// only its latest. No entry is ever taken away, so whoever remembers the highest
// number it saw learns which rows were written since, deletions included, without reading
// every row.

// Whether the table, its index and all the triggers are there; reads only. Throws StoreError.
bool hasChangeLog(Database& db);
// Creates the table, its index and the triggers when missing, and gives triggers of an earlier
// build the numbering (a store made before them gains them here; its earlier changes have no time).
// Call inside the schema transaction. Throws StoreError.
void prepareChangeLog(Database& db);

// When the row `pk` of `entity` last changed (was inserted, written or deleted), or none when
// no write of it was recorded. Throws StoreError.
std::optional<qint64> changedAt(Database& db, const Entity& entity, qint64 pk);

// The stamps of one entity's rows read in row order, for a walk over many rows in that order
// (one pass instead of a look-up per row). Holds a read open until it goes. Throws StoreError.
class ChangeTimesInOrder {
public:
    ChangeTimesInOrder(Database& db, const Entity& entity);
    // When the row `pk` last changed, or none; rows must be asked for in increasing order.
    std::optional<qint64> at(qint64 pk);

private:
    CachedStatement select_;
    bool have_ = false; // whether select_ stands on a row
};

// Lets go of the time of a row that is gone; its number stays. Throws StoreError.
void forgetChange(Database& db, const Entity& entity, qint64 pk);

// Logs the rows of one large write at its end, all at once, instead of by the triggers row by
// row: SQLite runs each trigger inside a journal of the statement that fired it, which costs
// more than the write itself (a restore of a large store took four times as long). Made inside
// the write's transaction, it sets the triggers aside there; `write` logs every noted row and
// makes the triggers again. Should the transaction roll back instead, the triggers come back
// with it. Other readers see the schema change and compare every row once. Throws StoreError.
class BulkChangeLog {
public:
    explicit BulkChangeLog(Database& db);
    BulkChangeLog(const BulkChangeLog&) = delete;
    BulkChangeLog& operator=(const BulkChangeLog&) = delete;

    // The row `pk` of `entity` was inserted, written or deleted.
    void note(const Entity& entity, qint64 pk);
    // Stamps and numbers every noted row as one write, then makes the triggers again.
    void write();

private:
    Database& db_;
    std::array<std::vector<qint64>, 3> rows_; // of each entity
};

struct ChangedRows;

// Where the store stood in the numbering of writes when a reader read it.
class ChangeMark {
public:
    // A mark that tells nothing: whoever holds it must compare every row.
    ChangeMark() = default;
    // Where the store stands now; read it inside the transaction that reads the rows. A mark
    // that tells nothing when the store keeps no numbering (made by an earlier build and
    // opened read-only, say) or holds a record table whose keys are not integers. Throws
    // StoreError.
    static ChangeMark of(Database& db);
    bool tells() const { return tells_; }

private:
    friend std::optional<ChangedRows> changesSince(Database&, const ChangeMark&, size_t);
    friend bool nothingWrittenSince(Database&, const ChangeMark&);
    bool tells_ = false;
    qint64 schema_ = 0; // the schema's version
    qint64 number_ = 0; // the highest number given, 0 for none
    // The row that holds that number.
    int lastEntity_ = 0;
    qint64 lastRow_ = 0;
    std::array<qint64, 3> highestKeys_{}; // of each record table, 0 when empty
};

// The rows written since a mark.
struct ChangedRows {
    ChangeMark now; // where the store stands
    // The rows of `entity` inserted, changed or deleted since the mark, in increasing order.
    const std::vector<qint64>& of(const Entity& entity) const;

    std::array<std::vector<qint64>, 3> rows;
};

// The rows written since `since`, or none when the numbering can't tell them for sure: the mark
// tells nothing, the schema changed, the numbering went back or lost the row that held the
// mark's number (the file's contents were replaced), a table's highest key moved without a
// write of that row, or more than `limit` rows were written (reading every row is then as
// quick). Read it inside one transaction with the rows it names. Throws StoreError.
std::optional<ChangedRows> changesSince(Database& db, const ChangeMark& since, size_t limit);

// Whether no record row was written since `mark`: asked inside a write transaction before its
// writes, whether a mark taken after them still covers every row its holder has. Throws
// StoreError.
bool nothingWrittenSince(Database& db, const ChangeMark& mark);

} // namespace quillet
