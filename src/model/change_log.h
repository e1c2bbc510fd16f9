#pragma once
#include "model/record.h"
#include "model/sqlite_handle.h"
#include <QtGlobal>
#include <optional>

namespace quillet {

// When each record row last changed, kept in the store file itself (table Z_CHANGE) by
// triggers on the record tables: every insert, update and delete of a row stamps the row's
// entity and Z_PK with the wall-clock time of the write, in ms since 1970 UTC. Being in the
// file, it is kept by every connection that writes the store — the window, a system action,
// this build or any later one — whether or not the store is mirrored. A deleted row keeps its
// stamp (row ids are never reused) until whoever needs the time of the deletion lets it go.

// Whether the table and all its triggers are there; reads only. Throws StoreError.
bool hasChangeLog(Database& db);
// Creates the table and its triggers when missing (a store made before them gains them here;
// its earlier changes have no time). Call inside the schema transaction. Throws StoreError.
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

// Lets go of the stamp of a row that is gone. Throws StoreError.
void forgetChange(Database& db, const Entity& entity, qint64 pk);

} // namespace quillet
