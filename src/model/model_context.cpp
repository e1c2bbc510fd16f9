#include "model/model_context.h"
#include "model/calendar.h"
#include "model/entity_rows.h"
#include "model/sqlite_handle.h"
#include "model/store_date.h"
#include "model/store_error.h"
#include "model/store_log.h"
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <algorithm>
#include <array>
#include <thread>
#include <unordered_set>

namespace quillet {

namespace {
// How long the file events of one commit are gathered before the one look they cause.
constexpr int gatherFileEventsMs = 20;
// A commit's file events come as its log is written; other connections see it only once the log
// is synced and its index (a shared memory map, which makes no file event) updated. So after the
// look that events cause, a few more follow at these pauses, each a count read when nothing
// came: the last commit is taken in also when it showed only after its events.
constexpr std::array<int, 3> lookAgainMs{100, 400, 1500};
// A look reads the rows the change log names one by one while they are fewer than one in this
// many of the records (and fewer than the floor below), and compares every row otherwise: a
// row read by its key costs about as much as this many rows of a whole-table read.
constexpr size_t rowsPerKeyedRead = 16;
constexpr size_t keyedReadsAtLeast = 64;
// A connection that reads the tables once, in order, and closes: pages are not read twice, so a
// small cache (256 KiB) keeps the start's peak memory down.
constexpr const char* oneReadCache = "PRAGMA cache_size=-256";

// How many rows the change log may name before a look compares every row instead.
size_t keyedReadLimit(size_t records) {
    return std::max(keyedReadsAtLeast, records / rowsPerKeyedRead);
}

// Where the unsaved records begin: they follow the saved ones at the end of a live list.
template <typename List> auto unsavedBegin(List& live) {
    auto at = live.end();
    while (at != live.begin() && (*std::prev(at))->persistentId() == 0)
        --at;
    return at;
}

// From this many row writes on, a save logs its rows all at once (BulkChangeLog): below it,
// setting the log's triggers aside costs more than they do.
constexpr size_t bulkWriteRows = 1000;

// About the row writes a save of `table` makes (a record edited again later counts again).
template <typename Table> size_t pendingWrites(const Table& table) {
    return table.pendingDeletes.size() + table.touched.size() +
           size_t(table.live.end() - unsavedBegin(table.live));
}
} // namespace

struct ModelContext::History {
    std::thread thread;
    std::atomic<bool> stop = false;
    // Filled by the thread before it ends.
    TaskList tasks;
    CheckList checks;
    QString failure; // empty when the rows were read
};

ModelContext::ModelContext(Database& db, QObject* parent)
    : ModelContext(db, Loading::all, parent) {}

ModelContext::ModelContext(Database& db, Loading loading, QObject* parent)
    : QObject(parent), db_(db) {
    if (loading == Loading::recentFirst)
        loadRecentFirst(std::nullopt);
    else
        loadAll();
    setUpTimers();
}

ModelContext::ModelContext(Database& db, RecentRows preloaded, QObject* parent)
    : QObject(parent), db_(db) {
    loadRecentFirst(std::move(preloaded));
    setUpTimers();
}

double ModelContext::recentCutoff() {
    return toStoreSeconds(addDays(startOfDay(QDateTime::currentDateTime()), -recentDays));
}

ModelContext::RecentRows ModelContext::readRecent(const QString& path, double cutoff) {
    // Read-write like the window's own connection: a read-only one can't open a store in WAL
    // mode whose shared-memory file is gone (no other connection open). Nothing is written.
    Database db(path, Database::Mode::ReadWrite);
    db.exec(oneReadCache);
    ReadTransaction snapshot(db); // the three tables and the log as of one moment
    RecentRows rows;
    rows.cutoff = cutoff;
    rows.mark = ChangeMark::of(db);
    const std::atomic<bool> never = false;
    rows.tasks = readRecords<TodoTask>(db, RowSet::recent, cutoff, never);
    rows.dailies = readRecords<DailyTask>(db, RowSet::recent, cutoff, never);
    rows.checks = readRecords<DailyCheck>(db, RowSet::recent, cutoff, never);
    return rows;
}

void ModelContext::loadRecentFirst(std::optional<RecentRows> preloaded) {
    const double cutoff = preloaded ? preloaded->cutoff : recentCutoff();
    if (!preloaded || !adoptRecent(*preloaded)) loadAll(RowSet::recent, cutoff);
    startHistory(cutoff);
}

bool ModelContext::adoptRecent(RecentRows& rows) {
    auto clear = [this] { // records no one was handed yet
        tasks_.live.clear();
        dailies_.live.clear();
        checks_.live.clear();
    };
    try {
        // The count first, as loadAll reads it.
        lastDataVersion_ = dataVersion(db_);
        ReadTransaction snapshot(db_);
        const std::optional<ChangedRows> written = changesSince(
            db_, rows.mark,
            keyedReadLimit(rows.tasks.size() + rows.dailies.size() + rows.checks.size()));
        if (!written) return false;
        auto take = [this](auto& table, auto& list) {
            for (const auto& record : list)
                record->context_ = this;
            table.live = std::move(list);
        };
        take(tasks_, rows.tasks);
        take(dailies_, rows.dailies);
        take(checks_, rows.checks);
        mergeWritten(*written);
        return true;
    } catch (const StoreError& error) {
        refreshTrace_.failed(error.message()); // read afresh by the caller
        clear();
        return false;
    }
}

void ModelContext::setUpTimers() {
    autosave_.setSingleShot(true);
    autosave_.setInterval(defaultAutosaveDeadlineMs);
    connect(&autosave_, &QTimer::timeout, this, [this] {
        try {
            save();
        } catch (const StoreError&) {
            // Reported by save(); the changes wait for the next deadline.
        }
    });
    lookSoon_.setSingleShot(true);
    lookSoon_.setInterval(gatherFileEventsMs);
    connect(&lookSoon_, &QTimer::timeout, this, [this] {
        if (looksAgain_ < lookAgainMs.size()) lookSoon_.start(lookAgainMs[looksAgain_++]);
        try {
            refresh();
            refreshTrace_.worked();
        } catch (const StoreError& error) {
            refreshTrace_.failed(error.message()); // the next change of the file tries again
            noteDamage(error);
        }
    });
}

ModelContext::~ModelContext() {
    if (history_) { // the thread stops at its next row
        history_->stop = true;
        history_->thread.join();
    }
    detach(tasks_);
    detach(dailies_);
    detach(checks_);
}

template <typename T> void ModelContext::detach(Table<T>& table) {
    for (auto& record : table.live)
        record->context_ = nullptr;
}

void ModelContext::setAutosaveDelay(int ms) {
    if (ms <= 0) {
        autosave_.stop();
        autosave_.setInterval(0);
    } else {
        autosave_.setInterval(ms);
    }
}

void ModelContext::setWatching(bool on) {
    if (!on) {
        delete watcher_;
        watcher_ = nullptr;
        lookSoon_.stop();
        return;
    }
    if (watcher_) return;
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &ModelContext::fileChanged);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &ModelContext::fileChanged);
    fileChanged(); // starts the watch of the files there are
}

void ModelContext::fileChanged() {
    if (!watcher_) return;
    // Commits land in the write-ahead log, checkpoints in the file itself. A file that is not
    // there (the log before the first read, or after the last connection closed) is watched
    // for through its folder until it appears.
    const QString store = QString::fromUtf8(sqlite3_db_filename(db_.handle(), "main"));
    const QString folder = QFileInfo(store).absolutePath();
    bool allThere = true;
    for (const QString& file : {store, store + QStringLiteral("-wal")}) {
        if (watcher_->files().contains(file)) continue;
        if (QFileInfo::exists(file))
            watcher_->addPath(file);
        else
            allThere = false;
    }
    if (allThere)
        watcher_->removePath(folder);
    else if (!watcher_->directories().contains(folder))
        watcher_->addPath(folder);
    looksAgain_ = 0;
    lookSoon_.start(gatherFileEventsMs);
}

template <typename T> std::shared_ptr<T> ModelContext::recordOf(const EntityRows::Cursor& row) {
    auto record = std::make_shared<T>(typename T::FromStore{row.values()});
    record->pk_ = row.pk();
    record->version_ = row.version();
    return record;
}

template <typename T> std::shared_ptr<T> ModelContext::adopt(const EntityRows::Cursor& row) {
    auto record = recordOf<T>(row);
    record->context_ = this;
    return record;
}

template <typename T> std::shared_ptr<T> ModelContext::adopt(StoredRow row) {
    auto record = std::make_shared<T>(typename T::FromStore{std::move(row.values)});
    record->pk_ = row.pk;
    record->version_ = row.version;
    record->context_ = this;
    return record;
}

template <typename T> void ModelContext::load(Table<T>& table, RowSet set, double cutoff) {
    EntityRows::Cursor row = EntityRows(db_, T::entity()).scan(set, cutoff);
    while (row.next())
        table.live.push_back(adopt<T>(row));
}

void ModelContext::loadAll(RowSet set, double cutoff) {
    // The count first: a commit that lands while the tables are read is merged at the next
    // look instead of being missed.
    lastDataVersion_ = dataVersion(db_);
    ReadTransaction snapshot(db_); // the three tables as of one moment
    mark_ = readMark();
    load(tasks_, set, cutoff);
    load(dailies_, set, cutoff);
    load(checks_, set, cutoff);
}

template <typename T>
std::vector<std::shared_ptr<T>> ModelContext::readRecords(Database& db, RowSet set, double cutoff,
                                                          const std::atomic<bool>& stop) {
    std::vector<std::shared_ptr<T>> records;
    EntityRows::Cursor row = EntityRows(db, T::entity()).scan(set, cutoff);
    while (!stop && row.next())
        records.push_back(recordOf<T>(row));
    return records;
}

void ModelContext::startHistory(double cutoff) {
    history_ = std::make_unique<History>();
    History* history = history_.get();
    const QString path = QString::fromUtf8(sqlite3_db_filename(db_.handle(), "main"));
    // The context outlives the thread: its destructor stops and joins it.
    history->thread = std::thread([this, history, path, cutoff] {
        try {
            Database db(path, Database::Mode::ReadOnly);
            db.exec(oneReadCache);
            ReadTransaction snapshot(db);
            history->tasks = readRecords<TodoTask>(db, RowSet::history, cutoff, history->stop);
            history->checks = readRecords<DailyCheck>(db, RowSet::history, cutoff, history->stop);
        } catch (const StoreError& error) {
            history->failure = error.message();
        }
        if (!history->stop)
            QMetaObject::invokeMethod(this, &ModelContext::takeHistory, Qt::QueuedConnection);
    });
}

void ModelContext::finishLoading() {
    takeHistory();
}

void ModelContext::takeHistory() {
    if (!history_) return;
    history_->thread.join(); // done, or about to be
    const std::unique_ptr<History> history = std::move(history_);
    if (history->failure.isEmpty()) {
        historyTrace_.worked();
        adoptHistory(tasks_, history->tasks);
        adoptHistory(checks_, history->checks);
    } else {
        // Read again through this connection instead: every row the lists lack is added.
        historyTrace_.failed(history->failure);
        try {
            merge(tasks_);
            merge(checks_);
        } catch (const StoreError& error) {
            // Called from the event loop, too: nothing may escape. What was read stays.
            historyFailure_ = error.message();
            historyTrace_.failed(historyFailure_);
            noteChange();
            noteDamage(error);
            emit historyUnreadable(historyFailure_);
            return;
        }
    }
    noteChange();
    // Another connection's commit between the two reads is merged now that every row is here.
    try {
        refresh();
    } catch (const StoreError& error) {
        refreshTrace_.failed(error.message());
        noteDamage(error);
    }
}

template <typename T>
void ModelContext::adoptHistory(Table<T>& table, std::vector<std::shared_ptr<T>>& rows) {
    if (rows.empty()) return;
    std::vector<std::shared_ptr<T>> saved, unsaved;
    for (auto& record : table.live)
        (record->pk_ == 0 ? unsaved : saved).push_back(std::move(record));
    const auto byKey = [](const auto& a, const auto& b) { return a->pk_ < b->pk_; };
    if (!std::is_sorted(saved.begin(), saved.end(), byKey))
        std::stable_sort(saved.begin(), saved.end(), byKey);
    const std::unordered_set<qint64> deletedHere(table.pendingDeletes.begin(),
                                                 table.pendingDeletes.end());
    std::vector<std::shared_ptr<T>> merged;
    merged.reserve(saved.size() + rows.size() + unsaved.size());
    size_t next = 0;
    for (auto& row : rows) {
        while (next < saved.size() && saved[next]->pk_ < row->pk_)
            merged.push_back(std::move(saved[next++]));
        // A row read twice (it moved between the two reads) keeps its live record.
        if (next < saved.size() && saved[next]->pk_ == row->pk_) continue;
        if (deletedHere.count(row->pk_)) continue;
        row->context_ = this;
        merged.push_back(std::move(row));
    }
    while (next < saved.size())
        merged.push_back(std::move(saved[next++]));
    for (auto& record : unsaved)
        merged.push_back(std::move(record));
    table.live = std::move(merged);
}

template <typename T>
void ModelContext::insertRecord(Table<T>& table, const std::shared_ptr<T>& record) {
    if (!record || record->context_ == this) return;
    record->context_ = this;
    record->pk_ = 0;
    record->dirty_ = 0;
    table.live.push_back(record);
    maybeUnsaved_ = true;
    noteChange();
}

template <typename T>
void ModelContext::removeRecord(Table<T>& table, const std::shared_ptr<T>& given) {
    // A copy: callers often pass an element of the live list itself, which the erase shifts.
    const std::shared_ptr<T> record = given;
    if (!record || record->context_ != this) return;
    // Searched from the back, so removing a whole list from its end is linear.
    auto found = std::find(table.live.rbegin(), table.live.rend(), record);
    if (found == table.live.rend()) return;
    table.live.erase(std::next(found).base());
    forget(table, record);
    maybeUnsaved_ = true;
    noteChange();
}

template <typename T> void ModelContext::forget(Table<T>& table, const std::shared_ptr<T>& record) {
    if (record->pk_ != 0) table.pendingDeletes.push_back(record->pk_);
    record->context_ = nullptr;
    record->pk_ = 0;
    record->dirty_ = 0;
}

void ModelContext::insert(const TaskPtr& task) {
    insertRecord(tasks_, task);
}
void ModelContext::insert(const DailyPtr& daily) {
    insertRecord(dailies_, daily);
}
void ModelContext::insert(const CheckPtr& check) {
    insertRecord(checks_, check);
}
void ModelContext::remove(const TaskPtr& task) {
    removeRecord(tasks_, task);
}
void ModelContext::remove(const DailyPtr& daily) {
    removeRecord(dailies_, daily);
}
void ModelContext::remove(const CheckPtr& check) {
    removeRecord(checks_, check);
}
void ModelContext::remove(const CheckList& checks) {
    std::unordered_set<const DailyCheck*> gone;
    for (const CheckPtr& check : checks)
        if (check && check->context_ == this) gone.insert(check.get());
    if (gone.empty()) return;
    // Kept in order; each removed record is forgotten as the pass meets it.
    std::erase_if(checks_.live, [&](const CheckPtr& check) {
        if (!gone.count(check.get())) return false;
        forget(checks_, check);
        return true;
    });
    maybeUnsaved_ = true;
    noteChange();
}

void ModelContext::recordChanged(Record* record) {
    maybeUnsaved_ = true;
    if (record->pk_ != 0) {
        const int entity = record->entity().number;
        std::vector<qint64>& touched = entity == TodoTask::entity().number    ? tasks_.touched
                                       : entity == DailyTask::entity().number ? dailies_.touched
                                                                              : checks_.touched;
        if (touched.empty() || touched.back() != record->pk_) touched.push_back(record->pk_);
    }
    noteChange();
}

void ModelContext::noteChange() {
    // A deadline, not a debounce: later changes never put off the save of the first one.
    if (autosave_.interval() > 0 && !autosave_.isActive()) autosave_.start();
    if (changePending_) return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changePending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

template <typename T> bool ModelContext::tableHasChanges(const Table<T>& table) const {
    if (!table.pendingDeletes.empty()) return true;
    if (!table.live.empty() && table.live.back()->pk_ == 0) return true; // inserted
    return !editedRecords(table).empty();
}

template <typename T>
std::vector<std::shared_ptr<T>> ModelContext::editedRecords(const Table<T>& table) const {
    std::vector<qint64> keys = table.touched;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto& live = table.live;
    const auto savedEnd = unsavedBegin(live);
    std::vector<std::shared_ptr<T>> edited;
    for (const qint64 pk : keys) {
        auto at =
            std::lower_bound(live.begin(), savedEnd, pk,
                             [](const std::shared_ptr<T>& r, qint64 key) { return r->pk_ < key; });
        if (at == savedEnd || (*at)->pk_ != pk) // gone, or out of order: look through them all
            at = std::find_if(live.begin(), savedEnd, [pk](const auto& r) { return r->pk_ == pk; });
        if (at != savedEnd && (*at)->dirty_ != 0) edited.push_back(*at);
    }
    return edited;
}

bool ModelContext::hasChanges() const {
    if (!maybeUnsaved_) return false;
    maybeUnsaved_ =
        tableHasChanges(tasks_) || tableHasChanges(dailies_) || tableHasChanges(checks_);
    return maybeUnsaved_;
}

ChangeMark ModelContext::readMark() {
    try {
        return ChangeMark::of(db_);
    } catch (const StoreError& error) {
        refreshTrace_.failed(error.message()); // looks compare every row meanwhile
        return ChangeMark();
    }
}

ModelContext::Written ModelContext::writePending() {
    Written written;
    // Whether only this write lands between the last look and the next: the next look then
    // needn't read again the rows it writes.
    bool onlyThisWrite = false;
    try {
        onlyThisWrite = nothingWrittenSince(db_, mark_);
    } catch (const StoreError& error) {
        refreshTrace_.failed(error.message());
    }
    std::optional<BulkChangeLog> bulk;
    if (pendingWrites(tasks_) + pendingWrites(dailies_) + pendingWrites(checks_) >= bulkWriteRows)
        bulk.emplace(db_);
    auto writeTable = [&](auto& table) {
        using T = typename std::decay_t<decltype(table.live)>::value_type::element_type;
        const Entity& entity = T::entity();
        EntityRows rows(db_, entity);
        // A row another connection deleted meanwhile keeps the time of that deletion.
        for (qint64 pk : rows.remove(table.pendingDeletes))
            if (bulk) bulk->note(entity, pk);
        for (qint64 pk : table.pendingDeletes)
            written.summary.deleted.push_back({&entity, pk});
        for (const auto& record : editedRecords(table)) {
            // A row deleted meanwhile by another connection returns nothing; the next refresh
            // drops the record.
            const std::optional<qint64> updated =
                rows.update(record->pk_, record->values_, record->dirty_);
            if (bulk && updated) bulk->note(entity, record->pk_);
            qint64 version = updated.value_or(record->version_);
            // Another connection wrote this row since we read it: its other fields must be
            // read again at the next merge.
            if (version != record->version_ + 1) version = -1;
            written.rows.push_back({record.get(), record->pk_, version});
            written.summary.written.push_back(record);
        }
        for (auto inserted = unsavedBegin(table.live); inserted != table.live.end(); ++inserted) {
            const auto& record = *inserted;
            const qint64 pk = rows.insert(record->values_);
            if (bulk) bulk->note(entity, pk);
            written.rows.push_back({record.get(), pk, 1});
            written.summary.written.push_back(record);
        }
    };
    writeTable(tasks_);
    writeTable(dailies_);
    writeTable(checks_);
    if (bulk) bulk->write();
    if (onlyThisWrite) {
        ChangeMark after = readMark();
        if (after.tells()) written.mark = after;
    }
    return written;
}

void ModelContext::markWritten(const Written& written) {
    saveTrace_.worked();
    for (const WrittenRow& w : written.rows) {
        w.record->pk_ = w.pk;
        w.record->version_ = w.version;
        w.record->dirty_ = 0;
    }
    for (auto* pending : {&tasks_.pendingDeletes, &dailies_.pendingDeletes, &checks_.pendingDeletes,
                          &tasks_.touched, &dailies_.touched, &checks_.touched})
        pending->clear();
    maybeUnsaved_ = false;
    if (written.mark) mark_ = *written.mark;
    emit saved(written.summary);
}

void ModelContext::save() {
    if (!hasChanges()) return;
    Written written;
    try {
        Transaction transaction(db_);
        written = writePending();
        transaction.commit();
    } catch (const StoreError& error) {
        noteSaveFailure(error);
        throw;
    }
    markWritten(written);
}

void ModelContext::readModifyWrite(const std::function<void()>& edit) {
    finishLoading(); // the merge inside takes in every row
    Written written;
    try {
        Transaction transaction(db_); // BEGIN IMMEDIATE: other writers wait until the commit
        takeInOtherCommits();
        edit();
        written = writePending();
        transaction.commit();
    } catch (const StoreError& error) {
        noteSaveFailure(error);
        throw;
    }
    markWritten(written);
}

void ModelContext::noteSaveFailure(const StoreError& error) {
    saveTrace_.failed(error.message());
    if (autosave_.interval() > 0) autosave_.start(); // the next deadline tries again
    noteDamage(error);
    emit saveFailed(error.message());
}

void ModelContext::noteDamage(const StoreError& error) {
    if (!error.isDamage() || !damage_.isEmpty()) return;
    damage_ = error.message();
    emit damaged(damage_);
}

bool ModelContext::refresh() {
    if (dataVersion(db_) == lastDataVersion_) return false;
    finishLoading(); // a merge compares every row
    if (hasChanges()) {
        try {
            save(); // writes only changed fields, so nothing of the other commit is undone
        } catch (const StoreError&) {
            // Reported by save(). Still merged below; unsaved fields keep their local values.
        }
    }
    return takeInOtherCommits();
}

bool ModelContext::takeInOtherCommits() {
    const qint64 version = dataVersion(db_);
    if (version == lastDataVersion_) return false;
    lastDataVersion_ = version;
    // The log and the rows as of one moment; a read-modify-write's transaction already is one.
    std::optional<ReadTransaction> snapshot;
    if (sqlite3_get_autocommit(db_.handle())) snapshot.emplace(db_);
    std::optional<ChangedRows> written;
    try {
        written = changesSince(
            db_, mark_,
            keyedReadLimit(tasks_.live.size() + dailies_.live.size() + checks_.live.size()));
    } catch (const StoreError& error) {
        refreshTrace_.failed(error.message()); // every row is compared instead
    }
    bool anything;
    if (written) {
        anything = mergeWritten(*written);
    } else {
        mark_ = readMark();
        const bool changedTasks = merge(tasks_);
        const bool changedDailies = merge(dailies_);
        const bool changedChecks = merge(checks_);
        anything = changedTasks || changedDailies || changedChecks;
    }
    if (anything) noteChange();
    return anything;
}

bool ModelContext::mergeWritten(const ChangedRows& written) {
    const bool changedTasks = mergeRows(tasks_, written.of(TodoTask::entity()));
    const bool changedDailies = mergeRows(dailies_, written.of(DailyTask::entity()));
    const bool changedChecks = mergeRows(checks_, written.of(DailyCheck::entity()));
    mark_ = written.now;
    return changedTasks || changedDailies || changedChecks;
}

void ModelContext::discardChanges() {
    auto clear = [this](auto& table) {
        detach(table);
        table.live.clear();
        table.pendingDeletes.clear();
        table.touched.clear();
    };
    finishLoading(); // the thread's rows are dropped with the rest
    autosave_.stop();
    clear(tasks_);
    clear(dailies_);
    clear(checks_);
    maybeUnsaved_ = false;
    loadAll();
    noteChange();
}

template <typename T> bool ModelContext::merge(Table<T>& table) {
    std::unordered_map<qint64, std::shared_ptr<T>> known;
    known.reserve(table.live.size());
    std::vector<std::shared_ptr<T>> unsaved;
    for (const auto& record : table.live) {
        if (record->pk_ == 0)
            unsaved.push_back(record);
        else
            known.emplace(record->pk_, record);
    }
    const std::unordered_set<qint64> deletedHere(table.pendingDeletes.begin(),
                                                 table.pendingDeletes.end());
    bool anything = false;
    std::vector<std::shared_ptr<T>> next;
    next.reserve(table.live.size());
    EntityRows::Cursor row = EntityRows(db_, T::entity()).scan();
    while (row.next()) {
        const qint64 pk = row.pk();
        if (deletedHere.count(pk)) continue;
        auto it = known.find(pk);
        if (it == known.end()) {
            next.push_back(adopt<T>(row));
            anything = true;
            continue;
        }
        auto record = it->second;
        known.erase(it);
        if (record->version_ != row.version()) {
            for (size_t i = 0; i < record->values_.size(); ++i)
                if (!(record->dirty_ & (1u << i))) record->values_[i] = row.value(i);
            record->version_ = row.version();
            anything = true;
        }
        next.push_back(std::move(record));
    }
    for (auto& [pk, record] : known) { // rows deleted by another connection
        record->context_ = nullptr;
        record->pk_ = 0;
        record->dirty_ = 0;
        anything = true;
    }
    for (auto& record : unsaved)
        next.push_back(std::move(record));
    table.live = std::move(next);
    return anything;
}

template <typename T>
bool ModelContext::mergeRows(Table<T>& table, const std::vector<qint64>& written) {
    if (written.empty()) return false;
    // The saved records come first, in store order; the unsaved ones follow.
    auto& live = table.live;
    auto savedEnd = unsavedBegin(live);
    const auto keyBefore = [](const std::shared_ptr<T>& record, qint64 pk) {
        return record->pk_ < pk;
    };
    const std::unordered_set<qint64> deletedHere(table.pendingDeletes.begin(),
                                                 table.pendingDeletes.end());
    EntityRows rows(db_, T::entity());
    bool anything = false;
    std::vector<std::shared_ptr<T>> added; // in store order
    std::vector<size_t> gone; // places in the list, let go once every key has been looked up
    for (const qint64 pk : written) {
        if (deletedHere.count(pk)) continue;
        const auto at = std::lower_bound(live.begin(), savedEnd, pk, keyBefore);
        const bool known = at != savedEnd && (*at)->pk_ == pk;
        std::optional<StoredRow> row = rows.read(pk);
        if (!row) { // deleted by another connection
            if (known) gone.push_back(size_t(at - live.begin()));
            continue;
        }
        if (!known) {
            added.push_back(adopt<T>(std::move(*row)));
            continue;
        }
        T& record = **at;
        if (record.version_ == row->version) continue;
        for (size_t i = 0; i < record.values_.size(); ++i)
            if (!(record.dirty_ & (1u << i))) record.values_[i] = std::move(row->values[i]);
        record.version_ = row->version;
        anything = true;
    }
    if (!gone.empty()) {
        // Closes the gaps in one pass over the list from the first, without touching records.
        size_t to = gone.front();
        for (size_t k = 0; k < gone.size(); ++k) {
            T& record = *live[gone[k]];
            record.context_ = nullptr;
            record.pk_ = 0;
            record.dirty_ = 0;
            const size_t end = k + 1 < gone.size() ? gone[k + 1] : live.size();
            for (size_t from = gone[k] + 1; from < end; ++from)
                live[to++] = std::move(live[from]);
        }
        live.resize(to);
        savedEnd = unsavedBegin(live);
        anything = true;
    }
    if (!added.empty()) {
        const auto tail = std::distance(live.begin(), savedEnd);
        if (savedEnd == live.begin() || (*std::prev(savedEnd))->pk_ < added.front()->pk_) {
            // Rows added after every row here: the common case, kept linear in what was added.
            live.insert(savedEnd, std::make_move_iterator(added.begin()),
                        std::make_move_iterator(added.end()));
        } else {
            std::vector<std::shared_ptr<T>> merged;
            merged.reserve(live.size() + added.size());
            std::merge(std::make_move_iterator(live.begin()),
                       std::make_move_iterator(live.begin() + tail),
                       std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
                       std::back_inserter(merged),
                       [](const auto& a, const auto& b) { return a->pk_ < b->pk_; });
            merged.insert(merged.end(), std::make_move_iterator(live.begin() + tail),
                          std::make_move_iterator(live.end()));
            live = std::move(merged);
        }
        anything = true;
    }
    return anything;
}

} // namespace quillet
