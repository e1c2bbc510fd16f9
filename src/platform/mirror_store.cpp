/*
 * Keeps a SQLite file in the mirror folder that devices read and write: `records` holds the latest
 * version of each name, stamped with the seq at which it was written, and `history` holds (seq,
 * tag) points marking the end of each write. The constructor creates or checks the file and ends
 * Ready, Unusable or Unreachable; the other methods throw StoreError unless Ready. write() merges
 * changes under last-writer-wins and adds one point if any row changed, and changesSince() returns
 * the rows after a reader's point, or every row once that point is gone. A failure inside a call
 * goes through fail(), which drops the connection, after which every method here throws.
 */
#include "platform/mirror_store.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <optional>
#include <sys/stat.h>

namespace quillet {

namespace {

// A fresh random tag lets two points with the same seq (a file made anew, say) differ, so a
// reader's saved point is not taken for one it never saw.
QString newTag() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The newest point; on an empty history a default Point, whose empty tag the constructor treats as
// a foreign format.
MirrorStore::Point readLast(Database& db) {
    Statement read(db, "SELECT seq, tag FROM history ORDER BY seq DESC LIMIT 1");
    MirrorStore::Point point;
    if (read.step()) {
        point.seq = read.integer(0);
        point.tag = read.text(1);
    }
    return point;
}

// Columns are read by position, so every select must list them in changeColumns order; a null
// fields column (a deleted record) becomes an empty array.
MirrorChange readChange(const Statement& row) {
    MirrorChange change;
    change.name = row.text(0);
    change.entity = int(row.integer(1));
    change.modified = row.integer(2);
    change.author = row.text(3);
    change.deleted = row.integer(4) != 0;
    change.fields = row.isNull(5) ? QByteArray() : row.blob(5);
    change.seq = row.integer(6);
    return change;
}

// Used by both selects below, so readChange's positions hold for each.
constexpr const char* changeColumns = "name, entity, modified, author, deleted, fields, seq";

// The file at `path` (device and inode), to tell a file put in its place; none when it is gone.
std::optional<std::pair<quint64, quint64>> identityOf(const QString& path) {
    // A failed stat (the file gone or out of reach) gives no identity, which isCurrent() reports
    // as not current.
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return std::nullopt;
    return std::pair{quint64(file.st_dev), quint64(file.st_ino)};
}

} // namespace

MirrorStore::MirrorStore(const QString& folder, Folder folderCreation) {
    if (folder.isEmpty()) {
        problem_ = QStringLiteral("No mirror folder is set.");
        return;
    }
    // A folder that is a dangling link (a synced directory that is not mounted) is not
    // created; the mirror is then out of reach until it comes back.
    const bool there =
        folderCreation == Folder::create ? QDir().mkpath(folder) : QFileInfo(folder).isDir();
    if (!there) {
        problem_ = QStringLiteral("Can't reach the mirror folder %1.").arg(folder);
        return;
    }
    const QString path = QDir(folder).filePath(QLatin1String(fileName));
    path_ = path;
    try {
        db_ = std::make_unique<Database>(path, Database::Mode::ReadWriteCreate);
        // The file whose inode the connection holds (opened just now, so the same one).
        opened_ = identityOf(path);
    } catch (const StoreError& error) {
        problem_ = QStringLiteral("%1: %2").arg(path, error.message());
        return;
    }
    try {
        qint64 objects = 0;
        {
            Statement count(*db_, "SELECT count(*) FROM sqlite_master");
            if (count.step()) objects = count.integer(0);
        }
        if (objects == 0) {
            // The count is taken again inside a write transaction: of two devices opening a new
            // file at once, the second sees the tables already made and creates nothing.
            Transaction transaction(*db_);
            Statement again(*db_, "SELECT count(*) FROM sqlite_master");
            again.step();
            if (again.integer(0) == 0) { // no other device created it meanwhile
                db_->exec("CREATE TABLE mirror_info (key TEXT PRIMARY KEY, value);"
                          "CREATE TABLE records (name TEXT PRIMARY KEY, entity INTEGER NOT NULL, "
                          "modified INTEGER NOT NULL, author TEXT NOT NULL, "
                          "deleted INTEGER NOT NULL, fields BLOB, seq INTEGER NOT NULL);"
                          "CREATE INDEX records_by_seq ON records (seq);"
                          "CREATE TABLE history (seq INTEGER PRIMARY KEY, tag TEXT NOT NULL);");
                Statement info(*db_, "INSERT INTO mirror_info (key, value) VALUES ('format', ?)");
                info.bind(1, qint64(format));
                info.step();
                // History starts at point 0 with its own tag, so readLast finds a tag and the
                // format check below passes on a new file.
                Statement start(*db_, "INSERT INTO history (seq, tag) VALUES (0, ?)");
                start.bind(1, newTag());
                start.step();
            }
            transaction.commit();
        }
        bool isMirror = false;
        {
            // Only these three names are counted: extra tables still pass, a file missing any of
            // them is refused.
            Statement known(*db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name IN ('mirror_info', 'records', 'history')");
            isMirror = known.step() && known.integer(0) == 3;
        }
        if (!isMirror) {
            // refuse() marks the store Unusable whatever the failure code, since the file opened
            // but holds something else.
            refuse(QStringLiteral("%1 is not a Quillet mirror.").arg(path));
            return;
        }
        qint64 foundFormat = -1;
        {
            ReadTransaction read(*db_);
            Statement info(*db_, "SELECT value FROM mirror_info WHERE key = 'format'");
            if (info.step()) foundFormat = info.integer(0);
            last_ = readLast(*db_);
        }
        // A file with no format row reports -1 here.
        if (foundFormat != format || last_.tag.isEmpty()) {
            refuse(QStringLiteral("%1 is a mirror of another format (%2).")
                       .arg(path)
                       .arg(foundFormat));
            return;
        }
        // A journal emptied, not deleted, after each write: the same safety, fewer steps for
        // the file system (a write costs one directory change less).
        db_->exec("PRAGMA journal_mode=TRUNCATE");
        status_ = Status::Ready;
    } catch (const StoreError& error) {
        fail(error.message());
    }
}

MirrorStore::~MirrorStore() = default;

// Compares the device and inode now at the path with those of the file opened: if the file was
// replaced (a sync tool swapping it in) or removed, this is false though the connection still
// works on the old one.
bool MirrorStore::isCurrent() const {
    if (status_ != Status::Ready || !opened_) return false;
    return identityOf(path_) == opened_;
}

void MirrorStore::reread() {
    if (status_ != Status::Ready) throw StoreError(problem_);
    try {
        ReadTransaction read(*db_);
        last_ = readLast(*db_);
    } catch (const StoreError& error) {
        fail(error.message());
        throw;
    }
}

void MirrorStore::refuse(const QString& why) {
    status_ = Status::Unusable;
    problem_ = why;
    db_.reset();
}

void MirrorStore::fail(const QString& what) {
    // Masking with 0xff keeps the primary code of an extended one; with no connection the failure
    // counts as could-not-open, hence Unreachable.
    const int code = db_ ? db_->lastFailureCode() & 0xff : SQLITE_CANTOPEN;
    // A damaged or foreign file stays as it is; anything else (busy, I/O, permissions) may pass.
    status_ =
        code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Status::Unusable : Status::Unreachable;
    problem_ = QStringLiteral("%1: %2").arg(path_, what);
    db_.reset();
}

MirrorStore::Changes MirrorStore::changesSince(const Point& seen, qint64 limit) {
    if (status_ != Status::Ready) throw StoreError(problem_);
    Changes result;
    try {
        ReadTransaction read(*db_);
        const Point latest = readLast(*db_);
        result.last = latest;
        {
            Statement known(*db_, "SELECT 1 FROM history WHERE seq = ? AND tag = ?");
            known.bind(1, seen.seq);
            known.bind(2, seen.tag);
            result.everything = !known.step();
        }
        // With points 10, 60, 150, seen 10 and limit 100, `within` picks 60; with only 10 and 150,
        // none lies within and `next` gives 150, going past the limit rather than returning
        // nothing.
        if (limit > 0 && !result.everything && latest.seq - seen.seq > limit) {
            // The last point within the limit, or else the next one.
            Statement within(*db_, "SELECT seq, tag FROM history WHERE seq > ? AND seq <= ? "
                                   "ORDER BY seq DESC LIMIT 1");
            within.bind(1, seen.seq);
            within.bind(2, seen.seq + limit);
            Statement next(*db_, "SELECT seq, tag FROM history WHERE seq > ? ORDER BY seq LIMIT 1");
            next.bind(1, seen.seq);
            if (within.step())
                result.last = {within.integer(0), within.text(1)};
            else if (next.step())
                result.last = {next.integer(0), next.text(1)};
            // Tells the caller that points after this one remain to be asked for.
            result.more = !(result.last == latest);
        }
        const QByteArray sql = QByteArray("SELECT ") + changeColumns +
                               " FROM records WHERE seq > ? AND seq <= ? ORDER BY seq";
        Statement select(*db_, sql.constData());
        // Row seqs start at 1, so -1 takes every row up to the chosen point.
        select.bind(1, result.everything ? qint64(-1) : seen.seq);
        select.bind(2, result.last.seq);
        while (select.step())
            result.changes.push_back(readChange(select));
    } catch (const StoreError& error) {
        fail(error.message());
        throw;
    }
    // Moved on only once the whole read succeeded.
    last_ = result.last;
    return result;
}

MirrorStore::WriteResult MirrorStore::write(const std::vector<MirrorChange>& changes) {
    if (status_ != Status::Ready) throw StoreError(problem_);
    WriteResult result;
    try {
        Transaction transaction(*db_);
        result.before = readLast(*db_);
        qint64 seq = result.before.seq;
        // Last writer wins: an existing row is replaced only by a later version.
        Statement upsert(
            *db_, "INSERT INTO records (name, entity, modified, author, deleted, fields, seq) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (name) DO UPDATE SET "
                  "entity = excluded.entity, modified = excluded.modified, "
                  "author = excluded.author, deleted = excluded.deleted, "
                  "fields = excluded.fields, seq = excluded.seq "
                  "WHERE (excluded.modified, excluded.author) > "
                  "(records.modified, records.author)");
        const QByteArray readSql =
            QByteArray("SELECT ") + changeColumns + " FROM records WHERE name = ?";
        Statement current(*db_, readSql.constData());
        for (const MirrorChange& change : changes) {
            upsert.reset();
            upsert.bind(1, change.name);
            upsert.bind(2, qint64(change.entity));
            upsert.bind(3, change.modified);
            upsert.bind(4, change.author);
            upsert.bind(5, qint64(change.deleted ? 1 : 0));
            if (change.deleted)
                upsert.bindNull(6);
            else
                upsert.bind(6, change.fields);
            // Each change is offered seq+1, and only a row inserted or updated uses it up, so
            // written rows get consecutive seqs: from 40 with three changes of which the second
            // loses, they get 41 and 42.
            upsert.bind(7, seq + 1);
            upsert.step();
            // Zero rows changed means the stored version was as late or later (an equal modified
            // and author too); it goes back in `later` so the caller sees what won.
            if (sqlite3_changes(db_->handle()) > 0) {
                ++seq;
                result.written.push_back(change.name);
            } else {
                current.reset();
                current.bind(1, change.name);
                if (current.step()) result.later.push_back(readChange(current));
            }
        }
        result.after = result.before;
        // Nothing written adds no point, so `after` equals `before` and readers find nothing new.
        if (seq != result.before.seq) {
            result.after = {seq, newTag()};
            Statement point(*db_, "INSERT INTO history (seq, tag) VALUES (?, ?)");
            point.bind(1, result.after.seq);
            point.bind(2, result.after.tag);
            point.step();
            // The subquery finds the oldest of the newest historyLength points; earlier ones go,
            // and a reader whose saved point went takes in everything next time.
            Statement prune(*db_, "DELETE FROM history WHERE seq < (SELECT seq FROM history "
                                  "ORDER BY seq DESC LIMIT 1 OFFSET ?)");
            prune.bind(1, qint64(historyLength - 1));
            prune.step();
        }
        transaction.commit();
    } catch (const StoreError& error) {
        fail(error.message());
        throw;
    }
    last_ = result.after;
    return result;
}

} // namespace quillet
