#pragma once
#include "model/entity_rows.h"
#include "model/record.h"
#include "model/sqlite_handle.h"
#include "platform/mirror_version.h"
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

// Creates the bookkeeping tables when missing and returns this store's device id. The id is
// made on first use and kept with where it was made (the computer and the store's path): a
// store copied to another computer or path gets an id of its own there, so two stores never
// write as one device.
QString prepareMirrorLedger(Database& db, const QString& storePath);
// Where a store at `storePath` is, as kept with its device id.
QString deviceHome(const QString& storePath);

// The modification time of a new version of a record whose last version was made at
// `previous`: when the store recorded the change (`changed`; now when it recorded none), but
// always after the version it replaces, whatever the clocks say.
qint64 versionStamp(qint64 previous, std::optional<qint64> changed);

// What this store knows of one record of the mirror.
struct Mark {
    qint64 id = 0; // row of Z_MIRRORRECORD, 0 while new
    QString name;
    int entity = 0;
    qint64 row = 0;      // Z_PK of the record in its table, 0 when deleted
    qint64 opt = 0;      // Z_OPT of that row as last sent or taken in
    qint64 modified = 0; // the latest stamp of `state`
    QString author;
    bool pending = false; // a version not sent yet
    // Every field with its last change, as last sent or taken in. An earlier build kept one
    // time per record (ZMODIFIED); its marks read as that time for every field.
    RecordVersion state;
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
    qint64 pendingCount();
    // Up to `limit` marks from the one after `afterId` on, in row order.
    std::vector<Mark> all(qint64 afterId, int limit);
    void write(Mark& mark);
    // Clears the mark of a version sent (unless a newer one was made since).
    void sent(const QString& name, qint64 modified);

private:
    Database& db_;
};

// The record of row `pk` of `entity` as the mirror's values (column order), or none when gone.
std::optional<std::vector<QJsonValue>> rowValues(Database& db, int index, qint64 pk);

// Compares the record row `pk` of `entity` with what the ledger says was last sent or taken
// in, and when it differs (a new row, a changed one, one that went away) notes a new version
// made by `device` to send: the fields that differ get the time the store recorded for the
// change, the others keep theirs. Returns whether it marked anything.
bool markRow(Database& db, Ledger& ledger, const Entity& entity, qint64 pk, const QString& device);
// Whether the row differs from the ledger by its version; reads only.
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

// Merges a version another device made into the local store: the record's row takes every
// field that changed later there, is added, or goes when the version's deletion is later than
// every change here. A local change not marked yet counts as one made by `device` when the
// store recorded it. A record new here is matched with a row of the same identity the ledger
// does not know yet (a copy of the same store), never added twice. A version that carries its
// record's old name takes the deletion kept under that name (see keepLegacyDeletion). A
// version stamped later than stampLeadMs ahead of this computer's clock is left out. Sets
// `records` when a record row changed; returns whether anything was written.
bool applyVersion(Database& db, Ledger& ledger, const RecordVersion& version, const QString& device,
                  bool& records);

// Values kept in Z_MIRRORSTATE.
// Set when this device is to write everything it knows as a fresh snapshot at its next look
// at its files (see MirrorSender::checkOwn).
inline constexpr const char* publishAllKey = "publishAll";
std::optional<QString> readState(Database& db, const QString& key);
void writeState(Database& db, const QString& key, const QString& value);

// Gives every mark of an earlier build (names made at random, one time per record) its name
// from the record's identity and its fields that time as a legacy stamp (a row written since
// it was last sent, the time of that write), keeping the old name with it
// (RecordVersion::legacyName). A mark whose row is gone can't be named: its deletion is kept
// under the old name (keepLegacyDeletion) and the mark dropped. Runs once: later calls do
// nothing.
void rekeyLedger(Database& db);

// Deletions an earlier build's mirror held, or this store's ledger of an earlier build, under
// names whose records this store can't tell (a deletion names no fields), kept in
// Z_MIRRORLEGACYGONE until a version of the record that carries the old name comes (from the
// old mirror, this ledger or another device, see applyVersion). The later of two stamps for one
// name stays.
void keepLegacyDeletion(Database& db, const QString& legacyName, int entity, const Stamp& stamp);
// The deletion kept under the old name for a record of `entity`, taken out of the table; none
// when there is none.
std::optional<Stamp> takeLegacyDeletion(Database& db, const QString& legacyName, int entity);
// The marks' old names (RecordVersion::legacyName) and each one's name now.
std::unordered_map<QString, QString> legacyNames(Database& db);
// Brings each kept deletion whose old name `names` knows to its record; returns whether
// anything was written (see applyVersion for `records`).
bool settleLegacyDeletions(Database& db, Ledger& ledger,
                           const std::unordered_map<QString, QString>& names, const QString& device,
                           bool& records);

} // namespace quillet
