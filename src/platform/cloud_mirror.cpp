#include "platform/cloud_mirror.h"
#include "model/change_log.h"
#include "model/entity_rows.h"
#include "model/model_context.h"
#include "model/sqlite_handle.h"
#include "model/store_date.h"
#include "model/store_error.h"
#include "platform/mirror_store.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QUuid>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <variant>

namespace quillet {

Q_LOGGING_CATEGORY(mirrorLog, "quillet.mirror")

namespace {

const std::array<const Entity*, 3>& entities() {
    static const std::array<const Entity*, 3> all{&TodoTask::entity(), &DailyTask::entity(),
                                                  &DailyCheck::entity()};
    return all;
}

// Index into entities() of the entity numbered `number`, or -1.
int entityIndex(int number) {
    for (size_t i = 0; i < entities().size(); ++i)
        if (entities()[i]->number == number) return int(i);
    return -1;
}

// The modification time of a new version of a record whose last version was made at
// `previous`: when the store recorded the change (`changed`; now when it recorded none), but
// always after the version it replaces, whatever the clocks say.
qint64 stamp(qint64 previous, std::optional<qint64> changed) {
    return std::max(changed.value_or(QDateTime::currentMSecsSinceEpoch()), previous + 1);
}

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

    std::optional<Mark> byRow(int entity, qint64 row) {
        CachedStatement s =
            db_.cached("SELECT Z_PK, ZNAME, ZENT, ZROW, ZOPT, ZMODIFIED, ZAUTHOR, ZPENDING "
                       "FROM Z_MIRRORRECORD WHERE ZENT = ? AND ZROW = ?");
        s->bind(1, qint64(entity));
        s->bind(2, row);
        return s->step() ? std::optional<Mark>(read(*s)) : std::nullopt;
    }

    std::optional<Mark> byName(const QString& name) {
        CachedStatement s =
            db_.cached("SELECT Z_PK, ZNAME, ZENT, ZROW, ZOPT, ZMODIFIED, ZAUTHOR, ZPENDING "
                       "FROM Z_MIRRORRECORD WHERE ZNAME = ?");
        s->bind(1, name);
        return s->step() ? std::optional<Mark>(read(*s)) : std::nullopt;
    }

    std::vector<Mark> pending() {
        CachedStatement s =
            db_.cached("SELECT Z_PK, ZNAME, ZENT, ZROW, ZOPT, ZMODIFIED, ZAUTHOR, ZPENDING "
                       "FROM Z_MIRRORRECORD WHERE ZPENDING = 1 ORDER BY ZENT, ZROW");
        std::vector<Mark> marks;
        while (s->step())
            marks.push_back(read(*s));
        return marks;
    }

    qint64 modified(qint64 id) {
        CachedStatement s = db_.cached("SELECT ZMODIFIED FROM Z_MIRRORRECORD WHERE Z_PK = ?");
        s->bind(1, id);
        return s->step() ? s->integer(0) : 0;
    }

    bool anyPending() {
        CachedStatement s = db_.cached("SELECT 1 FROM Z_MIRRORRECORD WHERE ZPENDING = 1 LIMIT 1");
        return s->step();
    }

    void write(Mark& mark) {
        CachedStatement s = db_.cached(
            mark.id == 0 ? "INSERT INTO Z_MIRRORRECORD (ZROW, ZOPT, ZMODIFIED, ZAUTHOR, "
                           "ZPENDING, ZNAME, ZENT) VALUES (?, ?, ?, ?, ?, ?, ?)"
                         : "UPDATE Z_MIRRORRECORD SET ZROW = ?, ZOPT = ?, ZMODIFIED = ?, "
                           "ZAUTHOR = ?, ZPENDING = ? WHERE Z_PK = ?");
        if (mark.row != 0) {
            s->bind(1, mark.row);
            s->bind(2, mark.opt);
        } else {
            s->bindNull(1);
            s->bindNull(2);
        }
        s->bind(3, mark.modified);
        s->bind(4, mark.author);
        s->bind(5, qint64(mark.pending ? 1 : 0));
        if (mark.id == 0) {
            s->bind(6, mark.name);
            s->bind(7, qint64(mark.entity));
        } else {
            s->bind(6, mark.id);
        }
        s->step();
        if (mark.id == 0) mark.id = sqlite3_last_insert_rowid(db_.handle());
    }

    // Clears the mark of a version the mirror now holds (unless a newer one was made since).
    void sent(const QString& name, qint64 modified) {
        CachedStatement s = db_.cached("UPDATE Z_MIRRORRECORD SET ZPENDING = 0 "
                                       "WHERE ZNAME = ? AND ZMODIFIED = ?");
        s->bind(1, name);
        s->bind(2, modified);
        s->step();
    }

private:
    static Mark read(const Statement& s) {
        Mark mark;
        mark.id = s.integer(0);
        mark.name = s.text(1);
        mark.entity = int(s.integer(2));
        mark.row = s.isNull(3) ? 0 : s.integer(3);
        mark.opt = s.isNull(4) ? 0 : s.integer(4);
        mark.modified = s.integer(5);
        mark.author = s.text(6);
        mark.pending = s.integer(7) != 0;
        return mark;
    }

    Database& db_;
};

// The record tables through one connection: rows to and from the mirror's JSON form.
class Rows {
public:
    explicit Rows(Database& db) : db_(db) {}

    // Rows are only passed on here: their dates need no zone.
    EntityRows of(int index) const {
        return EntityRows(db_, *entities()[size_t(index)], DateReading::Utc);
    }
    Database& database() const { return db_; }

    // The row as a JSON object of column name → value, or none when the row is gone.
    std::optional<QByteArray> encode(int index, qint64 pk) {
        const Entity& entity = *entities()[size_t(index)];
        const std::optional<StoredRow> row = of(index).read(pk);
        if (!row) return std::nullopt;
        QJsonObject object;
        for (size_t i = 0; i < entity.columns.size(); ++i)
            object.insert(QLatin1String(entity.columns[i].name), toJson(row->values[i]));
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    // The values of `json` in column order, or none when it is not a valid record.
    static std::optional<std::vector<FieldValue>> decode(int index, const QByteArray& json) {
        const Entity& entity = *entities()[size_t(index)];
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
        const QJsonObject object = document.object();
        std::vector<FieldValue> values;
        values.reserve(entity.columns.size());
        for (const Column& c : entity.columns) {
            std::optional<FieldValue> value = fromJson(object.value(QLatin1String(c.name)), c.type);
            if (!value) return std::nullopt;
            values.push_back(std::move(*value));
        }
        return values;
    }

private:
    static QJsonValue toJson(const FieldValue& value) {
        return std::visit(
            [](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    return QJsonValue(QJsonValue::Null);
                else if constexpr (std::is_same_v<V, QUuid>)
                    return QJsonValue(v.toString(QUuid::WithoutBraces));
                else if constexpr (std::is_same_v<V, QString>)
                    return QJsonValue(v);
                else if constexpr (std::is_same_v<V, qint64>)
                    return QJsonValue(v);
                else
                    return QJsonValue(toStoreSeconds(v));
            },
            value);
    }

    // A field of the mirror's JSON form, or none when it doesn't fit the column's type.
    static std::optional<FieldValue> fromJson(const QJsonValue& v, ColumnType type) {
        if (v.isUndefined() || v.isNull()) return FieldValue();
        switch (type) {
        case ColumnType::Uuid: {
            if (!v.isString()) return std::nullopt;
            const QUuid uuid = QUuid::fromString(v.toString());
            if (uuid.isNull() && v.toString() != QUuid().toString(QUuid::WithoutBraces))
                return std::nullopt;
            return FieldValue(uuid);
        }
        case ColumnType::Text:
            if (!v.isString()) return std::nullopt;
            return FieldValue(v.toString());
        case ColumnType::Integer: {
            const double d = v.toDouble();
            if (!v.isDouble() || std::trunc(d) != d) return std::nullopt;
            return FieldValue(v.toInteger());
        }
        case ColumnType::Date:
            if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
            if (const auto date = fromStoreSeconds(v.toDouble(), Qt::UTC)) return FieldValue(*date);
            return FieldValue(); // beyond any calendar: none, as the store reads it
        }
        return std::nullopt;
    }

    Database& db_;
};

// The mirror's point up to which this store has taken in everything.
MirrorStore::Point readSeen(Database& db) {
    MirrorStore::Point seen;
    CachedStatement s =
        db.cached("SELECT ZKEY, ZVALUE FROM Z_MIRRORSTATE WHERE ZKEY IN ('seenSeq', 'seenTag')");
    while (s->step()) {
        if (s->text(0) == QLatin1String("seenSeq"))
            seen.seq = s->integer(1);
        else
            seen.tag = s->text(1);
    }
    return seen;
}

void writeSeen(Database& db, const MirrorStore::Point& seen) {
    CachedStatement s = db.cached("INSERT OR REPLACE INTO Z_MIRRORSTATE (ZKEY, ZVALUE) "
                                  "VALUES ('seenSeq', ?), ('seenTag', ?)");
    s->bind(1, seen.seq);
    s->bind(2, seen.tag);
    s->step();
}

// Takes one change of the mirror into the local store when it is later than the local
// version. Sets `records` when a record row changed; returns whether anything was written.
bool apply(Ledger& ledger, Rows& rows, const MirrorChange& change, bool& records) {
    const int index = entityIndex(change.entity);
    if (index < 0) return false; // a type this build does not know
    std::optional<Mark> mark = ledger.byName(change.name);
    if (mark) {
        if (mark->entity != change.entity) return false;
        if (mark->modified == change.modified && mark->author == change.author) {
            if (!mark->pending) return false;
            mark->pending = false; // the mirror holds this very version already
            ledger.write(*mark);
            return true;
        }
        if (!change.isLaterThan(mark->modified, mark->author)) {
            if (mark->pending) return false;
            mark->pending = true; // the mirror lacks our later version: send it again
            ledger.write(*mark);
            return true;
        }
    }
    if (change.deleted) {
        if (!mark) return false; // never known here
        if (mark->row != 0) {
            rows.of(index).remove(mark->row);
            forgetChange(rows.database(), *entities()[size_t(index)], mark->row);
            records = true;
        }
        mark->row = 0;
        mark->opt = 0;
    } else {
        const auto values = Rows::decode(index, change.fields);
        if (!values) {
            qCWarning(mirrorLog, "Mirror: skipped the record %s, whose fields can't be read.",
                      qPrintable(change.name));
            return false;
        }
        std::optional<qint64> opt;
        if (mark && mark->row != 0)
            opt = rows.of(index).update(mark->row, *values, allFields(*entities()[size_t(index)]));
        if (!mark) {
            mark = Mark{};
            mark->name = change.name;
            mark->entity = change.entity;
        }
        if (opt) {
            mark->opt = *opt;
        } else {
            mark->row = rows.of(index).insert(*values);
            mark->opt = 1;
        }
        records = true;
    }
    mark->modified = change.modified;
    mark->author = change.author;
    mark->pending = false;
    ledger.write(*mark);
    return true;
}

// Marks every record row that changed, appeared or went away without this mirror knowing
// (changes made while mirroring was off, or by another program on the store) as a new
// version to send. Returns whether anything was marked.
bool markUnsentChanges(Database& db, Ledger& ledger, const QString& device) {
    bool any = false;
    for (size_t index = 0; index < entities().size(); ++index) {
        const Entity& entity = *entities()[index];
        struct Row {
            qint64 pk, opt;
            std::optional<qint64> changed;
        };
        std::vector<Row> fresh;
        struct Touched {
            Mark mark;
            qint64 row; // the row that changed or went away
            std::optional<qint64> changed;
        };
        std::vector<Touched> touched;
        {
            EntityRows::Cursor rows = EntityRows(db, entity, DateReading::Utc).scan();
            ChangeTimesInOrder times(db, entity); // asked in row order, as the walk goes
            // Read from the index alone (ZENT, ZROW, ZOPT and the row id).
            CachedStatement marks = db.cached("SELECT ZROW, ZOPT, Z_PK FROM Z_MIRRORRECORD "
                                              "WHERE ZENT = ? AND ZROW IS NOT NULL ORDER BY ZROW");
            marks->bind(1, qint64(entity.number));
            bool haveRow = rows.next(), haveMark = marks->step();
            while (haveRow || haveMark) {
                const qint64 rowPk = haveRow ? rows.pk() : 0;
                const qint64 markPk = haveMark ? marks->integer(0) : 0;
                if (haveRow && (!haveMark || rowPk < markPk)) {
                    fresh.push_back({rowPk, rows.version(), times.at(rowPk)});
                    haveRow = rows.next();
                } else if (haveMark && (!haveRow || markPk < rowPk)) {
                    Mark gone;
                    gone.id = marks->integer(2);
                    touched.push_back({gone, markPk, times.at(markPk)}); // row 0: deleted
                    haveMark = marks->step();
                } else {
                    if (rows.version() != marks->integer(1)) {
                        Mark edited;
                        edited.id = marks->integer(2);
                        edited.row = rowPk;
                        edited.opt = rows.version();
                        touched.push_back({edited, rowPk, times.at(rowPk)});
                    }
                    haveRow = rows.next();
                    haveMark = marks->step();
                }
            }
        }
        for (auto& [mark, row, changed] : touched) {
            mark.modified = stamp(ledger.modified(mark.id), changed);
            mark.author = device;
            mark.pending = true;
            ledger.write(mark);
            if (mark.row == 0) forgetChange(db, entity, row); // the tombstone holds its time
        }
        for (const Row& row : fresh) {
            Mark mark;
            mark.name = QUuid::createUuid().toString(QUuid::WithoutBraces);
            mark.entity = entity.number;
            mark.row = row.pk;
            mark.opt = row.opt;
            mark.modified = stamp(0, row.changed);
            mark.author = device;
            mark.pending = true;
            ledger.write(mark);
        }
        any = any || !touched.empty() || !fresh.empty();
    }
    return any;
}

// Holds `flag` set for one scope.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

CloudMirror::CloudMirror(ModelContext& context, Database& db, const QString& storePath,
                         const QString& folder, QObject* parent)
    : QObject(parent), context_(context), db_(db), folder_(folder) {
    try {
        Transaction transaction(db_);
        db_.exec("CREATE TABLE IF NOT EXISTS Z_MIRRORRECORD (Z_PK INTEGER PRIMARY KEY, "
                 "ZNAME VARCHAR NOT NULL UNIQUE, ZENT INTEGER NOT NULL, ZROW INTEGER, "
                 "ZOPT INTEGER, ZMODIFIED INTEGER NOT NULL, ZAUTHOR VARCHAR NOT NULL, "
                 "ZPENDING INTEGER NOT NULL);"
                 "CREATE INDEX IF NOT EXISTS Z_MIRRORRECORD_ROW ON Z_MIRRORRECORD "
                 "(ZENT, ZROW, ZOPT) WHERE ZROW IS NOT NULL;"
                 "CREATE INDEX IF NOT EXISTS Z_MIRRORRECORD_PENDING ON Z_MIRRORRECORD "
                 "(ZPENDING) WHERE ZPENDING = 1;"
                 "CREATE TABLE IF NOT EXISTS Z_MIRRORSTATE (ZKEY VARCHAR PRIMARY KEY, ZVALUE);");
        {
            Statement read(db_, "SELECT ZVALUE FROM Z_MIRRORSTATE WHERE ZKEY = 'device'");
            if (read.step()) device_ = read.text(0);
        }
        if (device_.isEmpty()) {
            device_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
            Statement write(db_, "INSERT INTO Z_MIRRORSTATE (ZKEY, ZVALUE) VALUES ('device', ?)");
            write.bind(1, device_);
            write.step();
        }
        transaction.commit();
        importer_ = std::make_unique<Database>(storePath, Database::Mode::ReadWrite);
    } catch (const StoreError& error) {
        problem_ = error.message();
        qCWarning(mirrorLog, "Mirror: the store can't be mirrored: %s", qPrintable(problem_));
        importer_.reset();
        return;
    }
    status_ = Status::Offline;

    context_.setSharedNames([this](const Record& record) { return nameOf(record); });
    connect(&context_, &ModelContext::saved, this, &CloudMirror::handleSaved);
    // Writes to the mirror come in bursts; one look after them is enough.
    soon_.setSingleShot(true);
    soon_.setInterval(30);
    connect(&soon_, &QTimer::timeout, this, &CloudMirror::look);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &soon_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &soon_, qOverload<>(&QTimer::start));
    // Watches can miss changes (a synced or network folder, a file replaced): look anyway.
    connect(&poll_, &QTimer::timeout, this, &CloudMirror::look);
    poll_.start(1000);

    syncNow();
    watch();
}

CloudMirror::~CloudMirror() {
    if (importer_) context_.setSharedNames({});
}

QString CloudMirror::nameOf(const Record& record) const {
    if (record.persistentId() == 0) return {};
    try {
        const std::optional<Mark> mark =
            Ledger(db_).byRow(record.entity().number, record.persistentId());
        return mark ? mark->name : QString();
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: %s", error.what());
        return {};
    }
}

void CloudMirror::watch() {
    const QString file = QDir(folder_).filePath(QLatin1String(MirrorStore::fileName));
    if (QFileInfo(folder_).isDir() && !watcher_.directories().contains(folder_))
        watcher_.addPath(folder_);
    if (QFileInfo::exists(file) && !watcher_.files().contains(file)) watcher_.addPath(file);
}

void CloudMirror::noteStatus(const MirrorStore& mirror) {
    Status next = Status::Online;
    switch (mirror.status()) {
    case MirrorStore::Status::Ready:
        next = Status::Online;
        break;
    case MirrorStore::Status::Unreachable:
        next = Status::Offline;
        break;
    case MirrorStore::Status::Unusable:
        next = Status::Unusable;
        break;
    }
    const QString problem = next == Status::Online ? QString() : mirror.problem();
    // Said when it starts, and again at the attempts after each interval while it lasts, so a
    // user who looks later still finds why nothing syncs.
    if (next != Status::Online &&
        (next != status_ || problem != problem_ || !problemLogged_.isValid() ||
         problemLogged_.hasExpired(problemLogInterval_))) {
        qCWarning(mirrorLog, "Mirror: changes wait until it can be used: %s", qPrintable(problem));
        problemLogged_.start();
    }
    status_ = next;
    problem_ = problem;
}

void CloudMirror::saveContext() {
    try {
        if (context_.hasChanges()) context_.save();
    } catch (const StoreError&) {
        // Stays pending in the context; it is merged around, never overwritten.
    }
}

void CloudMirror::refreshContext() {
    try {
        context_.refresh();
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: the window could not take in the changes yet: %s",
                  error.what());
    }
}

void CloudMirror::look() {
    if (!importer_ || busy_) return;
    watch();
    bool needed = ++looksSinceScan_ >= scanEvery;
    try {
        needed = needed || dataVersion(db_) != localVersion_; // another program wrote the store
        if (!needed) {
            MirrorStore mirror(folder_);
            noteStatus(mirror);
            if (mirror.status() == MirrorStore::Status::Ready)
                needed = !(readSeen(db_) == mirror.last()) || Ledger(db_).anyPending();
        }
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: %s", error.what());
    }
    if (needed) syncNow();
}

void CloudMirror::syncNow() {
    if (!importer_ || busy_) return;
    saveContext(); // its changes go out through handleSaved before anything comes in
    bool records = false;
    {
        Busy busy(busy_);
        MirrorStore mirror(folder_);
        noteStatus(mirror);
        bool scanned = false;
        try {
            {
                Transaction transaction(*importer_); // nobody else writes the store meanwhile
                Ledger ledger(*importer_);
                Rows rows(*importer_);
                // Rows written by another program since the last scan (the context's own
                // saves are known from handleSaved) must be found by comparing every row.
                scanned = dataVersion(db_) != localVersion_ || looksSinceScan_ >= scanEvery;
                bool wrote = scanned && markUnsentChanges(*importer_, ledger, device_);
                if (mirror.status() == MirrorStore::Status::Ready) {
                    const MirrorStore::Point seen = readSeen(*importer_);
                    const MirrorStore::Changes incoming = mirror.changesSince(seen);
                    if (incoming.everything) {
                        // A mirror whose history does not hold our last point (first use,
                        // recreated, or replaced by another copy): take all of it in and offer
                        // it every record; those it holds already are cleared as they come in.
                        importer_->exec(
                            "UPDATE Z_MIRRORRECORD SET ZPENDING = 1 WHERE ZPENDING = 0");
                        wrote = true;
                    }
                    for (const MirrorChange& change : incoming.changes)
                        wrote = apply(ledger, rows, change, records) || wrote;
                    if (!(seen == incoming.last)) {
                        writeSeen(*importer_, incoming.last);
                        wrote = true;
                    }
                }
                if (wrote) transaction.commit();
            }
            // Our own commit is no other program's change.
            if (scanned) looksSinceScan_ = 0;
            localVersion_ = dataVersion(db_);
        } catch (const StoreError& error) {
            qCWarning(mirrorLog, "Mirror: the exchange failed and is tried again later: %s",
                      error.what());
            records = false;
            noteStatus(mirror);
        }
        if (mirror.status() == MirrorStore::Status::Ready)
            records = exportWaiting(mirror) || records;
    }
    if (records) refreshContext();
}

void CloudMirror::handleSaved(const SaveSummary& summary) {
    if (!importer_) return;
    if (busy_) { // a save made while an exchange runs is taken up right after it
        QMetaObject::invokeMethod(
            this, [this, summary] { handleSaved(summary); }, Qt::QueuedConnection);
        return;
    }
    bool records = false;
    {
        Busy busy(busy_);
        bool marked = false;
        try {
            Transaction transaction(db_);
            Ledger ledger(db_);
            Rows rows(db_);
            // The deletion goes out with the time the store recorded for it.
            auto tombstone = [&](Mark& mark, const Entity& entity) {
                const qint64 row = mark.row;
                mark.row = 0;
                mark.opt = 0;
                mark.modified = stamp(mark.modified, changedAt(db_, entity, row));
                mark.author = device_;
                mark.pending = true;
                ledger.write(mark);
                forgetChange(db_, entity, row);
                marked = true;
            };
            for (const auto& record : summary.written) {
                const int index = entityIndex(record->entity().number);
                const qint64 pk = record->persistentId();
                if (index < 0 || pk == 0) continue;
                const std::optional<qint64> opt = rows.of(index).version(pk);
                std::optional<Mark> mark = ledger.byRow(record->entity().number, pk);
                if (!opt) { // deleted meanwhile by another connection
                    if (mark) tombstone(*mark, record->entity());
                    continue;
                }
                if (mark && mark->opt == *opt) continue;
                if (!mark) {
                    mark = Mark{};
                    mark->name = QUuid::createUuid().toString(QUuid::WithoutBraces);
                    mark->entity = record->entity().number;
                    mark->row = pk;
                }
                mark->opt = *opt;
                mark->modified = stamp(mark->modified, changedAt(db_, record->entity(), pk));
                mark->author = device_;
                mark->pending = true;
                ledger.write(*mark);
                marked = true;
            }
            for (const SaveSummary::Deleted& deleted : summary.deleted) {
                std::optional<Mark> mark =
                    ledger.byRow(deleted.entity->number, deleted.persistentId);
                if (mark) tombstone(*mark, *deleted.entity);
            }
            if (marked) transaction.commit();
        } catch (const StoreError& error) {
            // The next exchange finds these rows unsent and marks them then.
            qCWarning(mirrorLog, "Mirror: %s", error.what());
            return;
        }
        if (!marked) return;
        MirrorStore mirror(folder_);
        noteStatus(mirror);
        if (mirror.status() == MirrorStore::Status::Ready) records = exportWaiting(mirror);
    }
    if (records) refreshContext();
}

// Sends every marked version to the mirror. Returns whether later versions the mirror sent
// back changed local records.
bool CloudMirror::exportWaiting(MirrorStore& mirror) {
    std::vector<MirrorChange> later;
    try {
        const MirrorStore::Point seen = readSeen(db_);
        Ledger ledger(db_);
        Rows rows(db_);
        std::vector<MirrorChange> changes;
        std::unordered_map<QString, qint64> sentVersions;
        for (const Mark& mark : ledger.pending()) {
            MirrorChange change;
            change.name = mark.name;
            change.entity = mark.entity;
            change.modified = mark.modified;
            change.author = mark.author;
            change.deleted = mark.row == 0;
            if (!change.deleted) {
                const int index = entityIndex(mark.entity);
                if (index < 0) continue;
                std::optional<QByteArray> fields = rows.encode(index, mark.row);
                if (!fields) continue; // gone: the next exchange marks it deleted
                change.fields = std::move(*fields);
            }
            sentVersions.emplace(change.name, change.modified);
            changes.push_back(std::move(change));
        }
        if (changes.empty()) return false;
        MirrorStore::WriteResult result = mirror.write(changes);
        Transaction transaction(db_);
        for (const QString& name : result.written)
            ledger.sent(name, sentVersions[name]);
        for (const MirrorChange& change : result.later)
            ledger.sent(change.name, sentVersions[change.name]);
        // Nobody else wrote since we last read: what we just wrote counts as seen.
        if (result.before == seen && result.later.empty()) writeSeen(db_, result.after);
        transaction.commit();
        later = std::move(result.later);
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: sending changes failed; they wait: %s", error.what());
        noteStatus(mirror);
        return false;
    }
    return !later.empty() && applyLater(later);
}

// Takes in the mirror's later versions of records whose own version it refused.
bool CloudMirror::applyLater(const std::vector<MirrorChange>& changes) {
    bool records = false;
    try {
        Transaction transaction(*importer_);
        Ledger ledger(*importer_);
        Rows rows(*importer_);
        bool wrote = false;
        for (const MirrorChange& change : changes)
            wrote = apply(ledger, rows, change, records) || wrote;
        if (wrote) transaction.commit();
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: %s", error.what());
        return false;
    }
    return records;
}

} // namespace quillet
