#pragma once
#include "model/entity_rows.h"
#include "model/record.h"
#include "model/sqlite_handle.h"
#include "platform/mirror_store.h"
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillet {

// What a store knows of the mirror, kept in the store file itself (tables Z_MIRRORRECORD and
// Z_MIRRORSTATE), and the steps over it that the window's thread and the mirror's sending
// thread share. Every function works through the connection it is given, inside the caller's
// transaction, and throws StoreError.

// The mirrored record types, and the index among them of the entity numbered `number` (-1
// when none).
const std::array<const Entity*, 3>& mirroredEntities();
int mirroredIndex(int number);

// Creates the bookkeeping tables when missing; returns this store's device name, made on
// first use.
QString prepareMirrorLedger(Database& db);

// The modification time of a new version of a record whose last version was made at
// `previous`: when the store recorded the change (`changed`; now when it recorded none), but
// always after the version it replaces, whatever the clocks say.
qint64 versionStamp(qint64 previous, std::optional<qint64> changed);

// What this store knows of one record of the mirror.
struct Mark {
    qint64 id = 0; // row of Z_MIRRORRECORD, 0 while new
    QString name;
    int entity = 0;
    qint64 row = 0; // Z_PK of the record in its table, 0 when deleted
    qint64 opt = 0; // Z_OPT of that row as last sent or taken in
    qint64 modified = 0;
    QString author;
    bool pending = false; // a version the mirror has not got yet
};

// Z_MIRRORRECORD through one connection and its statement cache.
class Ledger {
public:
    explicit Ledger(Database& db) : db_(db) {}

    std::optional<Mark> byRow(int entity, qint64 row);
    std::optional<Mark> byName(const QString& name);
    // Up to `limit` marks waiting to be sent, in the order of their rows in the ledger, from
    // the one after `afterId` on.
    std::vector<Mark> pending(qint64 afterId, int limit);
    bool anyPending();
    void write(Mark& mark);
    // Clears the mark of a version the mirror now holds (unless a newer one was made since).
    void sent(const QString& name, qint64 modified);
    // Marks up to `limit` ledger rows after `afterId` as waiting to be sent; returns the last
    // row so marked, or none when there were none left.
    std::optional<qint64> offerAfter(qint64 afterId, int limit);

private:
    Database& db_;
};

// Compares the record row `pk` of `entity` with what the ledger says was last sent or taken
// in, and when it differs (a new row, a changed one, one that went away) marks a new version
// made by `device` to send. Returns whether it marked anything.
bool markRow(Database& db, Ledger& ledger, const Entity& entity, qint64 pk, const QString& device);
// Whether markRow would mark the row now; reads only.
bool rowDiffers(Database& db, Ledger& ledger, const Entity& entity, qint64 pk);

// The rows of every record table that differ from the ledger (new, changed or gone), as of
// one read: candidates for markRow, which checks each again.
struct RowRef {
    const Entity* entity;
    qint64 pk;
};
std::vector<RowRef> unsentRows(Database& db);
// The rows whose change the store recorded at or after `since` (ms since 1970 UTC),
// including rows deleted since, that differ from the ledger now: candidates for markRow.
std::vector<RowRef> rowsChangedSince(Database& db, qint64 since);

// The record as the mirror's JSON form (column name → value), or none when the row is gone.
std::optional<QByteArray> encodeRow(Database& db, int index, qint64 pk);

// The changes to send for `marks`, read from the store as it is now (a row gone since it was
// marked is left for the next comparison), and each change's version by record name.
struct MarkedChanges {
    std::vector<MirrorChange> changes;
    std::unordered_map<QString, qint64> versions;
};
MarkedChanges changesOf(Database& db, const std::vector<Mark>& marks);

// The mirror's point up to which this store has taken in everything.
MirrorStore::Point readSeen(Database& db);
void writeSeen(Database& db, const MirrorStore::Point& seen);

// Takes one change of the mirror into the local store when it is later than the local
// version (a local change not marked yet counts as one made by `device` when the store
// recorded it). Sets `records` when a record row changed; returns whether anything was
// written.
bool applyChange(Database& db, Ledger& ledger, const MirrorChange& change, const QString& device,
                 bool& records);

} // namespace quillet
