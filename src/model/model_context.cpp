#include "model/model_context.h"
#include "model/sqlite_handle.h"
#include "model/store_date.h"
#include "model/store_error.h"
#include <unordered_set>

namespace quillet {

namespace {

FieldValue readColumn(const Statement& row, int column, ColumnType type) {
    if (row.isNull(column)) return {};
    switch (type) {
    case ColumnType::Uuid:
        return QUuid::fromRfc4122(row.blob(column));
    case ColumnType::Text:
        return row.text(column);
    case ColumnType::Integer:
        return row.integer(column);
    case ColumnType::Date:
        return fromStoreSeconds(row.real(column));
    }
    return {};
}

void bindValue(Statement& statement, int index, const FieldValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                statement.bindNull(index);
            else if constexpr (std::is_same_v<V, QUuid>)
                statement.bind(index, v.toRfc4122());
            else if constexpr (std::is_same_v<V, QString>)
                statement.bind(index, v);
            else if constexpr (std::is_same_v<V, qint64>)
                statement.bind(index, v);
            else
                statement.bind(index, toStoreSeconds(v));
        },
        value);
}

QByteArray columnList(const Entity& entity) {
    QByteArray list;
    for (const Column& c : entity.columns)
        list += QByteArray(", ") + c.name;
    return list;
}

} // namespace

ModelContext::ModelContext(Database& db, QObject* parent) : QObject(parent), db_(db) {
    load(tasks_);
    load(dailies_);
    load(checks_);
    lastDataVersion_ = dataVersion();
    autosave_.setSingleShot(true);
    autosave_.setInterval(500);
    connect(&autosave_, &QTimer::timeout, this, [this] {
        try {
            save();
        } catch (const StoreError&) {
            // Dropped on purpose; the next change tries again.
        }
    });
    connect(&watch_, &QTimer::timeout, this, [this] {
        try {
            refresh();
        } catch (const StoreError&) {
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

template <typename T> void ModelContext::load(Table<T>& table) {
    const Entity& entity = T::entity();
    const QByteArray sql =
        "SELECT Z_PK, Z_OPT" + columnList(entity) + " FROM " + entity.table + " ORDER BY Z_PK";
    Statement select(db_, sql.constData());
    while (select.step()) {
        auto record = std::make_shared<T>(typename T::FromStore{});
        record->pk_ = select.integer(0);
        record->version_ = select.integer(1);
        for (size_t i = 0; i < entity.columns.size(); ++i)
            record->values_[i] = readColumn(select, int(i) + 2, entity.columns[i].type);
        record->context_ = this;
        table.live.push_back(std::move(record));
    }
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
    if (autosave_.interval() > 0) autosave_.start();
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

void ModelContext::save() {
    struct Written {
        Record* record;
        qint64 pk;
        qint64 version;
    };
    std::vector<Written> written;
    SaveSummary summary;

    auto writeTable = [&](auto& table) {
        using T = typename std::decay_t<decltype(table.live)>::value_type::element_type;
        const Entity& entity = T::entity();
        if (!table.pendingDeletes.empty()) {
            const QByteArray sql = QByteArray("DELETE FROM ") + entity.table + " WHERE Z_PK = ?";
            Statement remove(db_, sql.constData());
            for (qint64 pk : table.pendingDeletes) {
                remove.reset();
                remove.bind(1, pk);
                remove.step();
                summary.deleted.push_back({&entity, pk});
            }
        }
        std::unique_ptr<Statement> insert;
        for (const auto& record : table.live) {
            if (record->pk_ == 0) {
                if (!insert) {
                    QByteArray sql = QByteArray("INSERT INTO ") + entity.table + " (Z_ENT, Z_OPT" +
                                     columnList(entity) + ") VALUES (?, 1";
                    for (size_t i = 0; i < entity.columns.size(); ++i)
                        sql += ", ?";
                    sql += ")";
                    insert = std::make_unique<Statement>(db_, sql.constData());
                }
                insert->reset();
                insert->bind(1, qint64(entity.number));
                for (size_t i = 0; i < entity.columns.size(); ++i)
                    bindValue(*insert, int(i) + 2, record->values_[i]);
                insert->step();
                written.push_back({record.get(), sqlite3_last_insert_rowid(db_.handle()), 1});
                summary.written.push_back(record);
            } else if (record->dirty_ != 0) {
                QByteArray sql = QByteArray("UPDATE ") + entity.table + " SET Z_OPT = Z_OPT + 1";
                std::vector<int> fields;
                for (size_t i = 0; i < entity.columns.size(); ++i) {
                    if (!(record->dirty_ & (1u << i))) continue;
                    sql += QByteArray(", ") + entity.columns[i].name + " = ?";
                    fields.push_back(int(i));
                }
                sql += " WHERE Z_PK = ? RETURNING Z_OPT";
                Statement update(db_, sql.constData());
                int index = 1;
                for (int f : fields)
                    bindValue(update, index++, record->values_[size_t(f)]);
                update.bind(index, record->pk_);
                // A row deleted meanwhile by another connection returns nothing; the next
                // refresh drops the record.
                qint64 version = update.step() ? update.integer(0) : record->version_;
                // Another connection wrote this row since we read it: its other fields must
                // be read again at the next merge.
                if (version != record->version_ + 1) version = -1;
                while (update.step()) {
                }
                written.push_back({record.get(), record->pk_, version});
                summary.written.push_back(record);
            }
        }
    };

    if (!hasChanges()) return;
    {
        Transaction transaction(db_);
        writeTable(tasks_);
        writeTable(dailies_);
        writeTable(checks_);
        transaction.commit();
    }
    for (const Written& w : written) {
        w.record->pk_ = w.pk;
        w.record->version_ = w.version;
        w.record->dirty_ = 0;
    }
    tasks_.pendingDeletes.clear();
    dailies_.pendingDeletes.clear();
    checks_.pendingDeletes.clear();
    emit saved(summary);
}

qint64 ModelContext::dataVersion() const {
    Statement pragma(db_, "PRAGMA data_version");
    return pragma.step() ? pragma.integer(0) : 0;
}

bool ModelContext::refresh() {
    const qint64 version = dataVersion();
    if (version == lastDataVersion_) return false;
    if (hasChanges()) {
        try {
            save(); // writes only changed fields, so nothing of the other commit is undone
        } catch (const StoreError&) {
            // Still merged below; unsaved fields keep their local values.
        }
    }
    lastDataVersion_ = version;
    const bool changedTasks = merge(tasks_);
    const bool changedDailies = merge(dailies_);
    const bool changedChecks = merge(checks_);
    const bool anything = changedTasks || changedDailies || changedChecks;
    if (anything) noteChange();
    return anything;
}

void ModelContext::discardChanges() {
    auto reset = [this](auto& table) {
        detach(table);
        table.live.clear();
        table.pendingDeletes.clear();
        load(table);
    };
    autosave_.stop();
    dirtyRecords_.clear();
    reset(tasks_);
    reset(dailies_);
    reset(checks_);
    lastDataVersion_ = dataVersion();
    noteChange();
}

template <typename T> bool ModelContext::merge(Table<T>& table) {
    const Entity& entity = T::entity();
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
    const QByteArray sql =
        "SELECT Z_PK, Z_OPT" + columnList(entity) + " FROM " + entity.table + " ORDER BY Z_PK";
    Statement select(db_, sql.constData());
    while (select.step()) {
        const qint64 pk = select.integer(0);
        if (deletedHere.count(pk)) continue;
        const qint64 version = select.integer(1);
        auto it = known.find(pk);
        if (it != known.end()) {
            auto record = it->second;
            known.erase(it);
            if (record->version_ != version) {
                for (size_t i = 0; i < entity.columns.size(); ++i) {
                    if (record->dirty_ & (1u << i)) continue;
                    record->values_[i] = readColumn(select, int(i) + 2, entity.columns[i].type);
                }
                record->version_ = version;
                anything = true;
            }
            next.push_back(std::move(record));
        } else {
            auto record = std::make_shared<T>(typename T::FromStore{});
            record->pk_ = pk;
            record->version_ = version;
            for (size_t i = 0; i < entity.columns.size(); ++i)
                record->values_[i] = readColumn(select, int(i) + 2, entity.columns[i].type);
            record->context_ = this;
            next.push_back(std::move(record));
            anything = true;
        }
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
