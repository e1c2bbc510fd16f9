#pragma once
#include "model/change_log.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/entity_rows.h"
#include "model/store_log.h"
#include "model/todo_task.h"
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QFileSystemWatcher;

namespace quillet {

class StoreError;

// What one save wrote, for whoever mirrors the store elsewhere.
struct SaveSummary {
    std::vector<std::shared_ptr<Record>> written; // inserted or changed records
    struct Deleted {
        const Entity* entity;
        qint64 persistentId;
    };
    std::vector<Deleted> deleted;
};

// The live records of one store connection. Lists are in store order; records are shared
// pointers handed out as they are (no copies). Changes are saved on their own at most half a
// second after the first unsaved one; commits made by other connections on the same file are merged
// in: the rows the store's change log names as written since the last look, or every row when
// the log can't tell.
class ModelContext : public QObject {
    Q_OBJECT
public:
    // How long after the first unsaved change autosave writes, unless set otherwise.
    static constexpr int defaultAutosaveDeadlineMs = 500;
    // Recent rows are those of the last this many days (see RowSet): the current planning week
    // begins at most six days before today, and two more days spare a clock that moves.
    static constexpr int recentDays = 8;

    // How the constructor reads the store.
    enum class Loading {
        all, // every row before it returns
        // The recent rows (all the window's first screen shows) before it returns; the history
        // on a thread of its own, through a connection of its own, taken in when it arrives or
        // at the latest by finishLoading().
        recentFirst,
    };

    // The recent rows of a store read through a connection of their own, as records of no
    // context yet, with where the store's change log stood when they were read.
    struct RecentRows {
        double cutoff = 0; // rows before it are history (store seconds)
        ChangeMark mark;
        TaskList tasks;
        DailyList dailies;
        CheckList checks;
    };
    // The cutoff of the recent rows at this moment.
    static double recentCutoff();
    // Reads the recent rows of the store at `path` (any thread). Throws StoreError.
    static RecentRows readRecent(const QString& path, double cutoff);

    explicit ModelContext(Database& db, QObject* parent = nullptr);
    ModelContext(Database& db, Loading loading, QObject* parent = nullptr);
    // Loading::recentFirst starting from rows read before (see readRecent): the rows written
    // since are read again through this connection, or, when the change log can't name them,
    // the recent rows are read afresh.
    ModelContext(Database& db, RecentRows preloaded, QObject* parent = nullptr);
    ~ModelContext() override;

    // Whether the history is still on its way (Loading::recentFirst).
    bool isLoading() const { return history_ != nullptr; }
    // Waits for the history if it is on its way and takes it in: the lists then hold every row,
    // unless it can't be read (see historyFailure). Never throws.
    // Merging other connections' commits, a read-modify-write and discarding changes call it
    // first; so does whoever is about to show what the history holds.
    void finishLoading();
    // Why the history could be read neither on its thread nor through this connection (a
    // damaged store, say): the lists then hold the recent rows only. Empty otherwise.
    const QString& historyFailure() const { return historyFailure_; }
    // What SQLite said when it first found the store's file damaged (a save, a look or the
    // history failing with a malformed page); empty while it hasn't.
    const QString& damage() const { return damage_; }

    void insert(const TaskPtr& task);
    void insert(const DailyPtr& daily);
    void insert(const CheckPtr& check);
    void remove(const TaskPtr& task);
    void remove(const DailyPtr& daily);
    void remove(const CheckPtr& check);
    // Removes these checks in one pass over the live list (a daily's many checks, say).
    void remove(const CheckList& checks);

    const TaskList& tasks() const { return tasks_.live; }
    const DailyList& dailies() const { return dailies_.live; }
    const CheckList& checks() const { return checks_.live; }

    // The connection the context reads and writes through, for a caller that sets it up around
    // a large write of its own (the restore of a backup keeps that write's pages in memory).
    Database& database() const { return db_; }

    bool hasChanges() const;
    // Writes every pending change in one transaction; throws StoreError and keeps the changes
    // pending when it fails.
    void save();
    // One read-modify-write against the file: inside one BEGIN IMMEDIATE transaction (other
    // writers wait for it, up to the busy timeout) takes in what other connections committed,
    // runs `edit` on the records so brought up to date, and writes every pending change. Use it
    // for a change that depends on what the records hold (a toggle), so concurrent writers
    // never lose each other's updates. Throws StoreError, or what `edit` throws; then nothing
    // is written and the changes stay pending.
    void readModifyWrite(const std::function<void()>& edit);
    // Reads the rows again when another connection has committed since the last look; merges
    // them into the live records (fields with unsaved local edits keep the local value).
    // Returns whether anything changed.
    bool refresh();
    // Drops every unsaved insert, delete and field write and reads the records again from the
    // store. Records handed out before are left detached.
    void discardChanges();

    // Autosave deadline in milliseconds: pending changes are saved this long after the first
    // unsaved change, however many follow. 0 or less turns autosave off.
    void setAutosaveDelay(int ms);
    // Whether other connections' commits are taken in as they land: the store file and its
    // write-ahead log are watched, and each change is confirmed with PRAGMA data_version (again a
    // few times within two seconds, for a commit that shows only after its file events); no
    // timer runs while nothing happens. On for a container's main context.
    void setWatching(bool on);

    // What names records alike in every store mirrored with this one; set by the mirror while
    // it runs, empty otherwise.
    void setSharedNames(SharedName names) { sharedNames_ = std::move(names); }
    const SharedName& sharedNames() const { return sharedNames_; }

    // Called by Record setters.
    void recordChanged(Record* record);

signals:
    // At most once per event-loop turn, after inserts, deletes, field writes or merged commits.
    void changed();
    // After a successful save that wrote something.
    void saved(const quillet::SaveSummary& summary);
    // After a save that failed (autosave, an explicit save, a read-modify-write): the changes
    // stay pending, and autosave tries again at its next deadline.
    void saveFailed(const QString& message);
    // The history could not be read (see historyFailure); once.
    void historyUnreadable(const QString& message);
    // SQLite found the store's file damaged (see damage); once, before the saveFailed of a save
    // that found it.
    void damaged(const QString& message);

private:
    template <typename T> struct Table {
        // The saved records in store order, then the unsaved ones in the order of insertion.
        std::vector<std::shared_ptr<T>> live;
        std::vector<qint64> pendingDeletes;
        // Keys of saved records whose fields were written since the last save (repeats allowed),
        // so a save looks at those alone.
        std::vector<qint64> touched;
    };

    template <typename T> void insertRecord(Table<T>& table, const std::shared_ptr<T>& record);
    template <typename T> void removeRecord(Table<T>& table, const std::shared_ptr<T>& record);
    // Takes `record`, found in the table's live list, out of this context's keeping.
    template <typename T> void forget(Table<T>& table, const std::shared_ptr<T>& record);
    // A record of no context yet made from the row under the cursor (callable from any thread).
    template <typename T> static std::shared_ptr<T> recordOf(const EntityRows::Cursor& row);
    // A live record of this context made from the row under the cursor.
    template <typename T> std::shared_ptr<T> adopt(const EntityRows::Cursor& row);
    template <typename T> std::shared_ptr<T> adopt(StoredRow row);
    template <typename T> void load(Table<T>& table, RowSet set, double cutoff);
    // Reads every table afresh into the (empty) live lists: every row, or the recent ones.
    void loadAll(RowSet set = RowSet::all, double cutoff = 0);
    // Takes rows read through another connection into the (empty) live lists and brings them
    // up to this connection's view; false, with the lists left empty, when the change log
    // can't name what was written since.
    bool adoptRecent(RecentRows& rows);
    // Loading::recentFirst: the recent rows (read now unless given) and the history's thread.
    void loadRecentFirst(std::optional<RecentRows> preloaded);
    // The timers of autosave and of the file watch.
    void setUpTimers();
    // The rows loaded on a thread, and that thread.
    struct History;
    // Starts reading the rows of the history (before `cutoff`) on a thread.
    void startHistory(double cutoff);
    // Rows of `set` as records of no context yet (callable from any thread).
    template <typename T>
    static std::vector<std::shared_ptr<T>> readRecords(Database& db, RowSet set, double cutoff,
                                                       const std::atomic<bool>& stop);
    // Takes the loaded history into the lists (waiting for the thread if need be).
    void takeHistory();
    // Merges `rows` (in store order) into the live list by their Z_PK.
    template <typename T> void adoptHistory(Table<T>& table, std::vector<std::shared_ptr<T>>& rows);
    // The file watch saw the store change.
    void fileChanged();
    // Brings the live list up to the table's rows: every row compared (merge), or only the rows
    // `written` (mergeRows, in increasing order). Rows deleted here and not yet saved stay out,
    // unsaved records stay, fields with unsaved edits keep the local value. Returns whether
    // anything changed.
    template <typename T> bool merge(Table<T>& table);
    template <typename T> bool mergeRows(Table<T>& table, const std::vector<qint64>& written);
    // mergeRows for each table with the rows `written` names; the mark moves to its end.
    bool mergeWritten(const ChangedRows& written);
    // Where the store stands in its change log, or a mark that tells nothing when the log
    // can't be read.
    ChangeMark readMark();
    template <typename T> bool tableHasChanges(const Table<T>& table) const;
    // The saved records of `table` with unsaved field edits, in store order.
    template <typename T>
    std::vector<std::shared_ptr<T>> editedRecords(const Table<T>& table) const;
    template <typename T> void detach(Table<T>& table);
    // What one write of the pending changes did, to be marked on the records after the commit.
    struct WrittenRow {
        Record* record;
        qint64 pk;
        qint64 version;
    };
    struct Written {
        std::vector<WrittenRow> rows;
        SaveSummary summary;
        // Where the store stands after the write, when nothing but it was written since the
        // last look: the next look then starts there.
        std::optional<ChangeMark> mark;
    };
    // Writes every pending change inside the caller's transaction.
    Written writePending();
    // After the commit: the records are saved, and `saved` is emitted.
    void markWritten(const Written& written);
    // Logs a failed save, emits saveFailed and sets the next deadline.
    void noteSaveFailure(const StoreError& error);
    // Emits damaged the first time a failure says the file is damaged.
    void noteDamage(const StoreError& error);
    // Merges what other connections committed since the last look; returns whether anything
    // changed.
    bool takeInOtherCommits();
    void noteChange();

    Database& db_;
    Table<TodoTask> tasks_;
    Table<DailyTask> dailies_;
    Table<DailyCheck> checks_;
    qint64 lastDataVersion_ = 0;
    ChangeMark mark_; // where the last look left the store's change log
    bool changePending_ = false;
    // False while nothing is unsaved, so most looks needn't check every record: set by every
    // insert, delete and field write; cleared by a save and by a check that finds nothing.
    mutable bool maybeUnsaved_ = false;
    QTimer autosave_;
    QFileSystemWatcher* watcher_ = nullptr; // while watching
    QTimer lookSoon_;                       // gathers the file events of one commit into one look
    size_t looksAgain_ = 0;                 // looks made since the last file event, after the first
    std::unique_ptr<History> history_;
    FailureTrace saveTrace_{"save the store"};
    FailureTrace refreshTrace_{"take in other programs' changes to the store"};
    FailureTrace historyTrace_{"read the store's history"};
    SharedName sharedNames_;
    QString historyFailure_;
    QString damage_;
};

} // namespace quillet
