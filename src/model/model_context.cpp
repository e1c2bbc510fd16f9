#include "model/model_context.h"
#include "model/entity_rows.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "model/store_log.h"
#include <unordered_set>

namespace quillet {

ModelContext::ModelContext(Database& db, QObject* parent) : QObject(parent), db_(db) {
    loadAll();
    autosave_.setSingleShot(true);
    autosave_.setInterval(defaultAutosaveDeadlineMs);
    connect(&autosave_, &QTimer::timeout, this, [this] {
        try {
            save();
        } catch (const StoreError&) {
            // Reported by save(); the changes wait for the next deadline.
        }
    });
    connect(&watch_, &QTimer::timeout, this, [this] {
        try {
            refresh();
            refreshTrace_.worked();
        } catch (const StoreError& error) {
            refreshTrace_.failed(error.message()); // the next look tries again
        }
    });
}

ModelContext::~ModelContext() {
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

void ModelContext::setRefreshInterval(int ms) {
    if (ms <= 0) {
        watch_.stop();
    } else {
        watch_.start(ms);
    }
}

template <typename T> std::shared_ptr<T> ModelContext::adopt(const EntityRows::Cursor& row) {
    auto record = std::make_shared<T>(typename T::FromStore{});
    record->pk_ = row.pk();
    record->version_ = row.version();
    record->values_ = row.values();
    record->context_ = this;
    return record;
}

template <typename T> void ModelContext::load(Table<T>& table) {
    EntityRows::Cursor row = EntityRows(db_, T::entity()).scan();
    while (row.next())
        table.live.push_back(adopt<T>(row));
}

void ModelContext::loadAll() {
    // The count first: a commit that lands while the tables are read is merged at the next
    // look instead of being missed.
    lastDataVersion_ = dataVersion(db_);
    ReadTransaction snapshot(db_); // the three tables as of one moment
    load(tasks_);
    load(dailies_);
    load(checks_);
}

template <typename T>
void ModelContext::insertRecord(Table<T>& table, const std::shared_ptr<T>& record) {
    if (!record || record->context_ == this) return;
    record->context_ = this;
    record->pk_ = 0;
    record->dirty_ = 0;
    table.live.push_back(record);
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
    if (record->pk_ != 0) table.pendingDeletes.push_back(record->pk_);
    record->context_ = nullptr;
    record->pk_ = 0;
    record->dirty_ = 0;
    noteChange();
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

void ModelContext::recordChanged(Record*) {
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
    for (const auto& record : table.live)
        if (record->pk_ == 0 || record->dirty_ != 0) return true;
    return false;
}

bool ModelContext::hasChanges() const {
    return tableHasChanges(tasks_) || tableHasChanges(dailies_) || tableHasChanges(checks_);
}

ModelContext::Written ModelContext::writePending() {
    Written written;
    auto writeTable = [&](auto& table) {
        using T = typename std::decay_t<decltype(table.live)>::value_type::element_type;
        const Entity& entity = T::entity();
        EntityRows rows(db_, entity);
        for (qint64 pk : table.pendingDeletes) {
            rows.remove(pk);
            written.summary.deleted.push_back({&entity, pk});
        }
        for (const auto& record : table.live) {
            if (record->pk_ == 0) {
                written.rows.push_back({record.get(), rows.insert(record->values_), 1});
                written.summary.written.push_back(record);
            } else if (record->dirty_ != 0) {
                // A row deleted meanwhile by another connection returns nothing; the next
                // refresh drops the record.
                qint64 version = rows.update(record->pk_, record->values_, record->dirty_)
                                     .value_or(record->version_);
                // Another connection wrote this row since we read it: its other fields must
                // be read again at the next merge.
                if (version != record->version_ + 1) version = -1;
                written.rows.push_back({record.get(), record->pk_, version});
                written.summary.written.push_back(record);
            }
        }
    };
    writeTable(tasks_);
    writeTable(dailies_);
    writeTable(checks_);
    return written;
}

void ModelContext::markWritten(const Written& written) {
    saveTrace_.worked();
    for (const WrittenRow& w : written.rows) {
        w.record->pk_ = w.pk;
        w.record->version_ = w.version;
        w.record->dirty_ = 0;
    }
    tasks_.pendingDeletes.clear();
    dailies_.pendingDeletes.clear();
    checks_.pendingDeletes.clear();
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
    emit saveFailed(error.message());
}

bool ModelContext::refresh() {
    if (dataVersion(db_) == lastDataVersion_) return false;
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
    const bool changedTasks = merge(tasks_);
    const bool changedDailies = merge(dailies_);
    const bool changedChecks = merge(checks_);
    const bool anything = changedTasks || changedDailies || changedChecks;
    if (anything) noteChange();
    return anything;
}

void ModelContext::discardChanges() {
    auto clear = [this](auto& table) {
        detach(table);
        table.live.clear();
        table.pendingDeletes.clear();
    };
    autosave_.stop();
    clear(tasks_);
    clear(dailies_);
    clear(checks_);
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

} // namespace quillet
