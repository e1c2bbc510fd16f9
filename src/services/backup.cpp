#include "services/backup.h"
#include "model/model_container.h"
#include "model/model_context.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace quillet {

namespace {

Q_LOGGING_CATEGORY(backupLog, "quillet.backup")

constexpr int keptBackups = 14;

QString notABackup() {
    return QStringLiteral("That file isn't a Quillet backup.");
}

QString couldNotOpen(const QString& path) {
    return QStringLiteral("Couldn't open ") + QFileInfo(path).fileName() + QLatin1Char('.');
}

// The same columns the store reads when it opens a file.
QByteArray selectAll(const Entity& entity) {
    QByteArray sql = "SELECT Z_PK, Z_OPT";
    for (const Column& c : entity.columns)
        sql += QByteArray(", ") + c.name;
    return sql + " FROM " + entity.table;
}

// How much of a file validateBackup() reads.
enum class RowCheck {
    everyRow,  // every row the restore reads, so a damaged file is refused when it is picked
    tablesOnly // the tables and columns: the restore's own read of every row follows
};

// The condition a row of `entity` meets when one of its values is not what the store keeps in
// that column: an id is a 16-byte blob, a date a number or NULL, an integer an integer and a
// text a text. Read otherwise, a wrong value would turn silently into none or zero (an id of
// zeros, a day in 2001, priority 1) and the restore would write that over the live records.
QByteArray wronglyTyped(const Entity& entity) {
    QByteArray condition;
    for (const Column& c : entity.columns) {
        const QByteArray name(c.name);
        QByteArray wrong;
        switch (c.type) {
        case ColumnType::Uuid:
            wrong = "typeof(" + name + ") != 'blob' OR length(" + name + ") != 16";
            break;
        case ColumnType::Text:
            wrong = "typeof(" + name + ") != 'text'";
            break;
        case ColumnType::Integer:
            wrong = "typeof(" + name + ") != 'integer'";
            break;
        case ColumnType::Date:
            wrong = "typeof(" + name + ") NOT IN ('integer', 'real', 'null')";
            break;
        }
        condition += (condition.isEmpty() ? "(" : " OR (") + wrong + ")";
    }
    return condition;
}

// Accepts a file only when the restore can read what it will read from it: the three record
// tables with all their columns, each value of the type its column holds (and, with
// RowCheck::everyRow, every row read through), and a schema version this build opens.
void validateBackup(const QString& path, RowCheck check) {
    // Only a plain file is opened: a FIFO's open waits for a writer, a device never ends.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) throw Backup::Failure(notABackup());
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(path, Database::Mode::ReadOnly);
    } catch (const StoreError&) {
        throw Backup::Failure(couldNotOpen(path));
    }
    try {
        for (const Entity* entity :
             {&TodoTask::entity(), &DailyTask::entity(), &DailyCheck::entity()}) {
            Statement rows(*db, selectAll(*entity).constData()); // prepared: tables, columns
            if (check == RowCheck::everyRow)
                while (rows.step()) {
                }
            const QByteArray findWrong = "SELECT 1 FROM " + QByteArray(entity->table) + " WHERE " +
                                         wronglyTyped(*entity) + " LIMIT 1";
            Statement wrong(*db, findWrong.constData());
            if (wrong.step()) {
                qCWarning(backupLog, "%s holds a value of the wrong type in %s",
                          qPrintable(QFileInfo(path).fileName()), entity->table);
                throw Backup::Failure(notABackup());
            }
        }
        Statement hasMetadata(
            *db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Z_METADATA'");
        if (hasMetadata.step()) {
            Statement version(*db, "SELECT Z_VALUE FROM Z_METADATA WHERE Z_KEY = 'schemaVersion'");
            if (version.step() && version.text(0) != QLatin1String(schemaVersion))
                throw Backup::Failure(notABackup());
        }
    } catch (const StoreError&) {
        throw Backup::Failure(notABackup());
    }
}

void makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw Backup::FileError(QStringLiteral("Couldn't create the folder ") +
                                QDir::toNativeSeparators(folder) + QLatin1Char('.'));
}

// "quillet-yyyy-MM-ddTHHmmss.sqlite", in local time, with `mark` before the extension.
QString backupName(const QDateTime& now, QLatin1String mark = {}) {
    return QStringLiteral("quillet-") +
           now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HHmmss")) + mark +
           QStringLiteral(".sqlite");
}

// A copy is written under a name that never counts as a backup and replaces a backup of the
// same second only once it is complete (placeBackup), so a failure never costs the earlier
// copy. The file is made empty and removed with `partial` unless placed.
void makePartial(QTemporaryFile& partial, const QString& folder) {
    partial.setFileTemplate(QDir(folder).filePath(QStringLiteral(".quillet-XXXXXX.partial")));
    if (!partial.open())
        throw Backup::FileError(QStringLiteral("Couldn't write into the folder ") +
                                QDir::toNativeSeparators(folder) + QStringLiteral(": ") +
                                partial.errorString());
    partial.close(); // the copy's writer fills the empty file itself
}

void placeBackup(QTemporaryFile& partial, const QString& target) {
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial.fileName()).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    if (error)
        throw Backup::Failure(QStringLiteral("Backup failed: couldn't replace ") +
                              QFileInfo(target).fileName() + QStringLiteral(": ") +
                              QString::fromStdString(error.message()));
    partial.setAutoRemove(false); // it is the backup now
}

// A record of no context with every value of `from`, as stored.
template <typename T> std::shared_ptr<T> exactCopy(const T& from) {
    std::vector<FieldValue> values;
    values.reserve(T::entity().columns.size());
    for (size_t i = 0; i < T::entity().columns.size(); ++i)
        values.push_back(from.field(int(i)));
    return std::make_shared<T>(typename T::FromStore{std::move(values)});
}

// Renames what lies at the staging path, not a plain file, beside it unopened; returns the
// refusal to tell.
QString setAsideStaged(const QString& staging) {
    const QString aside = staging + QStringLiteral(".refused-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString name = QFileInfo(staging).fileName();
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(aside).constData()) !=
        0)
        return name + QStringLiteral(" is not a backup file, and it couldn't be moved aside.");
    return name + QStringLiteral(" is not a backup file; it was moved aside as ") +
           QFileInfo(aside).fileName() + QLatin1Char('.');
}

// Keeps the newest backups: the one just written and the greatest names besides it.
void rotate(const QString& folder, const QString& justWritten) {
    QStringList others = Backup::list(folder);
    others.removeAll(justWritten);
    for (qsizetype i = keptBackups - 1; i < others.size(); ++i)
        QFile::remove(others[i]);
}

// Deletes `records` (a copy of one of the context's lists) from the context, last first, which
// keeps the deletion of a whole list linear.
template <typename List> void removeAll(ModelContext& context, const List& records) {
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        context.remove(*it);
}

// Keeps everything one large transaction writes in memory until it commits. Left to spill,
// SQLite writes dirty pages to the write-ahead log midway whenever they outgrow the page cache,
// and writes many of them again later; and once the journal of one statement (the rows each
// write of the transaction changes again) outgrows its memory, every later statement's goes
// through a temporary file. Either way a restore of a large store costs far more than its size.
// The connection has no temporary tables, which a change of temp_store would drop.
class CacheSpillOff {
public:
    explicit CacheSpillOff(Database& db) : db_(db) {
        db_.exec("PRAGMA cache_spill = OFF");
        db_.exec("PRAGMA temp_store = MEMORY");
    }
    ~CacheSpillOff() {
        try {
            db_.exec("PRAGMA temp_store = DEFAULT");
            db_.exec("PRAGMA cache_spill = ON");
        } catch (const StoreError& error) {
            qCWarning(backupLog, "The store's page cache may keep more memory than usual: %s",
                      error.what());
        }
    }
    CacheSpillOff(const CacheSpillOff&) = delete;
    CacheSpillOff& operator=(const CacheSpillOff&) = delete;

private:
    Database& db_;
};

} // namespace

Backup::Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

QString Backup::folder() {
    static const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("Backups"));
    return path;
}

QString Backup::stagingPath(const QString& storePath) {
    return storePath + QStringLiteral(".restore");
}

QString Backup::make() {
    return make(storeURL(), folder());
}

QString Backup::make(const QString& storePath, const QString& folder, const QDateTime& now) {
    makeFolder(folder);
    const QString name = backupName(now);
    const QString target = QDir(folder).filePath(name);

    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(storePath, Database::Mode::ReadWrite);
    } catch (const StoreError&) {
        throw Failure(couldNotOpen(storePath));
    }
    QTemporaryFile partial;
    makePartial(partial, folder); // "VACUUM INTO" fills it
    vacuum(*db, partial.fileName());
    db.reset();
    placeBackup(partial, target);
    rotate(folder, target);
    return target;
}

QString Backup::makeFromRecords(ModelContext& context) {
    return makeFromRecords(context, folder());
}

QString Backup::makeFromRecords(ModelContext& context, const QString& folder,
                                const QDateTime& now) {
    makeFolder(folder);
    // A name of its own: a backup of the store in the same second (the day's backup as the
    // window goes away after the final save failed) would otherwise replace the one file that
    // holds the unsaved changes.
    const QString target = QDir(folder).filePath(backupName(now, QLatin1String("-unsaved")));
    QTemporaryFile partial;
    makePartial(partial, folder); // an empty file is an empty database
    context.finishLoading();
    try {
        Database db(partial.fileName(), Database::Mode::ReadWrite);
        Transaction schema(db);
        prepareSchema(db);
        schema.commit();
        ModelContext copy(db);
        copy.setAutosaveDelay(0);
        for (const DailyPtr& daily : context.dailies())
            copy.insert(exactCopy(*daily));
        for (const CheckPtr& check : context.checks())
            copy.insert(exactCopy(*check));
        for (const TaskPtr& task : context.tasks())
            copy.insert(exactCopy(*task));
        copy.save();
    } catch (const StoreError& error) {
        throw Failure(QStringLiteral("Backup failed: ") + error.message());
    }
    placeBackup(partial, target);
    rotate(folder, target);
    return target;
}

void Backup::vacuum(Database& db, const QString& target) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), "VACUUM INTO ?", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray path = target.toUtf8();
        rc = sqlite3_bind_text(statement, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    }
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        sqlite3_finalize(statement);
        throw Failure(QStringLiteral("Backup failed: ") + message);
    }
    sqlite3_finalize(statement);
}

QStringList Backup::list() {
    return list(folder());
}

QStringList Backup::list(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists()) return {};
    QStringList names;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort))
        if (entry.suffix() == QLatin1String("sqlite")) names.append(entry.fileName());
    std::sort(names.begin(), names.end(), std::greater<>());
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

void Backup::stageRestore(const QString& picked) {
    stageRestore(picked, storeURL(), folder());
}

void Backup::stageRestore(const QString& picked, const QString& storePath, const QString& folder,
                          const QDateTime& now) {
    validateBackup(picked, RowCheck::everyRow);

    // The picked file is copied aside before the safety backup, whose rotation may delete it
    // when it is one of the oldest backups; it becomes the staged file only once all went well.
    const QString staging = stagingPath(storePath);
    const QString incoming = staging + QStringLiteral(".incoming");
    QFile::remove(incoming);
    QFile source(picked);
    if (!source.copy(incoming))
        throw FileError(QStringLiteral("Couldn't copy ") + QFileInfo(picked).fileName() +
                        QStringLiteral(": ") + source.errorString());
    try {
        make(storePath, folder, now);
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }
    removeStaged(storePath); // also stale companions, which SQLite would apply to the new file
    if (!QFile::rename(incoming, staging)) {
        QFile::remove(incoming);
        throw FileError(QStringLiteral("Couldn't copy ") + QFileInfo(picked).fileName() +
                        QStringLiteral(" beside the store."));
    }
}

QString Backup::finishPendingRestore(ModelContext& context) {
    return finishPendingRestore(context, storeURL());
}

QString Backup::finishPendingRestore(ModelContext& context, const QString& storePath) {
    const QString staging = stagingPath(storePath);
    // Looked at without following a link: only a plain file is ever opened. Anything else
    // there (a folder, a link, a FIFO, whose open would wait for a writer, a device) was not
    // staged by this program and is renamed aside unopened, so it is refused once.
    struct stat entry;
    if (::lstat(QFile::encodeName(staging).constData(), &entry) != 0) return {};
    QString refusal;
    if (!S_ISREG(entry.st_mode)) {
        refusal = setAsideStaged(staging);
    } else {
        try {
            restoreRecords(staging, context);
        } catch (const Error& error) {
            refusal = error.errorDescription();
        } catch (const std::exception& error) {
            refusal = QStringLiteral("Restoring failed: ") + QString::fromUtf8(error.what());
        }
    }
    if (!refusal.isEmpty())
        // The store keeps its records; the reason goes to the log too (stderr).
        qCWarning(backupLog, "The staged restore was not applied; the store is unchanged: %s",
                  qPrintable(refusal));
    removeStaged(storePath);
    return refusal;
}

void Backup::restoreRecords(const QString& staged, ModelContext& context) {
    // Checked again as when it was staged, and read without ever writing to it: a file that
    // is not a backup must not turn into an empty one that deletes every live record. Its rows
    // are read once, just below; a row that can't be read fails the restore before any change.
    validateBackup(staged, RowCheck::tablesOnly);
    // Every live record is replaced. The rest of the live store is read first, on its own: read
    // beside it, each date of the backup waits for the C library's lock on the local time zone.
    context.finishLoading();
    if (!context.historyFailure().isEmpty()) // records it can't read would stay beside the backup's
        throw StoreError(context.historyFailure());
    TaskList tasks;
    DailyList dailies;
    CheckList checks;
    {
        Database file(staged, Database::Mode::ReadOnly);
        ModelContext backup(file);
        tasks = backup.tasks();
        dailies = backup.dailies();
        checks = backup.checks();
    }

    try {
        removeAll(context, TaskList(context.tasks()));
        if (!dailies.empty()) {
            removeAll(context, DailyList(context.dailies()));
            removeAll(context, CheckList(context.checks()));
            for (const DailyPtr& from : dailies) {
                auto daily =
                    std::make_shared<DailyTask>(from->title(), from->order(), from->createdAt());
                daily->setId(from->id());
                daily->setWeekdays(from->weekdays());
                daily->setCreatedAt(from->createdAt());
                context.insert(daily);
            }
            for (const CheckPtr& from : checks)
                context.insert(std::make_shared<DailyCheck>(from->dailyID(), from->day()));
        }
        for (const TaskPtr& from : tasks) {
            // The initialiser clamps the priority, so a stored one outside 1 … 10 comes back
            // clamped.
            auto task = std::make_shared<TodoTask>(from->title(), from->priority(), from->day(),
                                                   from->listedAt());
            task->setId(from->id());
            task->setFirstDay(from->firstDay());
            task->setListedAt(from->listedAt());
            task->setCompletedAt(from->completedAt());
            task->setDroppedAt(from->droppedAt());
            context.insert(task);
        }
        const CacheSpillOff inMemory(context.database());
        const RecentIndexesSetAside indexes(context.database());
        context.save(); // one transaction: all of it or nothing
    } catch (...) {
        context.discardChanges();
        throw;
    }
}

void Backup::removeStaged() {
    removeStaged(storeURL());
}

void Backup::removeStaged(const QString& storePath) {
    const QString staging = stagingPath(storePath);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(staging + QLatin1String(suffix));
}

} // namespace quillet
