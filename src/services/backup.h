#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace quillet {

class Database;
class ModelContext;

// Copies of the store as plain SQLite files, and restoring one of them at the next launch.
// Works on QtCore and SQLite only. Every operation is synchronous. The overloads taking a store
// path and a folder are what the ones without them call with storeURL() and folder().
struct Backup {
    // Any error this file reports; errorDescription() is the text shown to the user.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& description);
        QString errorDescription() const { return description_; }

    private:
        QString description_;
    };
    // A failure of the backup's own checks (open, validate, "VACUUM INTO").
    class Failure : public Error {
    public:
        using Error::Error;
    };
    // A file-system failure (creating the folder, copying the picked file).
    class FileError : public Error {
    public:
        using Error::Error;
    };

    // "Backups" in the program's private data folder; computed once and kept for the process.
    static QString folder();
    // The file a restore is staged in: the store path with ".restore" appended.
    static QString stagingPath(const QString& storePath);

    // Writes a compact copy of the store into the folder (created when missing) as
    // "quillet-yyyy-MM-ddTHHmmss.sqlite" in local time, then keeps the fourteen newest backups.
    // A backup of the same second is replaced only by a complete copy. Returns the new file's
    // path. Throws Failure or FileError; the folder's backups are unchanged then.
    static QString make();
    static QString make(const QString& storePath, const QString& folder,
                        const QDateTime& now = QDateTime::currentDateTime());

    // Writes every record `context` holds, unsaved changes included, as a new backup in the
    // folder: what a store that can't be saved to keeps of them. Named as make() names its
    // backups with "-unsaved" before the extension, so no backup of the store replaces it, and
    // kept as make() keeps them. Returns the new file's path. Throws Failure or FileError.
    static QString makeFromRecords(ModelContext& context);
    static QString makeFromRecords(ModelContext& context, const QString& folder,
                                   const QDateTime& now = QDateTime::currentDateTime());

    // Files in the folder whose extension is exactly "sqlite", greatest name first; empty when
    // the folder cannot be read.
    static QStringList list();
    static QStringList list(const QString& folder);

    // Checks that `picked` is a backup the restore can read (every row, every value of the type
    // the store keeps in its column), makes a safety backup of the
    // current store and places a copy of `picked` beside the store, to be applied at the next
    // launch. Throws Failure, or any error of make(), or FileError; nothing is staged then.
    static void stageRestore(const QString& picked);
    static void stageRestore(const QString& picked, const QString& storePath, const QString& folder,
                             const QDateTime& now = QDateTime::currentDateTime());

    // Applies a staged restore to `context` if one waits, then removes the staged files.
    // Never fails towards its caller: a failed restore leaves the store as it was, logs why
    // (category "quillet.backup", on stderr) and returns why, for the user; an empty text when
    // nothing waited or the restore went well. Anything but a plain file at the staging path (a
    // folder, a link, a FIFO) is never opened: it is refused and renamed aside, so only once.
    static QString finishPendingRestore(ModelContext& context);
    static QString finishPendingRestore(ModelContext& context, const QString& storePath);

    // Replaces the records of `context` by those of the store file `staged` (the dailies and
    // checks only when the file holds at least one daily) and saves, all in one transaction.
    // `staged` is only ever read. Throws Failure for a file that is not a backup (not a
    // database, a record table or column missing, a value of another type than the store keeps
    // there, a newer schema), StoreError when reading a row or saving fails; on any failure the
    // context and its store keep their records.
    static void restoreRecords(const QString& staged, ModelContext& context);

    // Writes a compacted copy of the database behind `db` to `target` ("VACUUM INTO").
    // Throws Failure "Backup failed: " + SQLite's message.
    static void vacuum(Database& db, const QString& target);

    // Removes the staged file and its "-wal" and "-shm" companions, ignoring errors.
    static void removeStaged();
    static void removeStaged(const QString& storePath);
};

} // namespace quillet
