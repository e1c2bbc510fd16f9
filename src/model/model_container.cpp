#include "model/model_container.h"
#include "build_settings.h"
#include "model/change_log.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quillet {

QString storeURL() {
    const QString group = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QLatin1Char('/') + QLatin1String(build::appGroupId);
    const QString folder = QFileInfo(group).isDir()
                               ? group
                               : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QLatin1String(storeFileName));
}

namespace {

constexpr const char* recordTables[] = {"ZTODOTASK", "ZDAILYTASK", "ZDAILYCHECK", "Z_METADATA"};

// Throws when the store names a schema version other than this build's; reads only. Returns
// whether it names one.
bool checkSchemaVersion(Database& db) {
    Statement table(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Z_METADATA'");
    if (!table.step()) return false;
    Statement read(db, "SELECT Z_VALUE FROM Z_METADATA WHERE Z_KEY = 'schemaVersion'");
    if (!read.step()) return false;
    const QString found = read.text(0);
    if (found != QLatin1String(schemaVersion))
        throw StoreError(QStringLiteral("The store has schema version %1; this build reads %2.")
                             .arg(found, QLatin1String(schemaVersion)));
    return true;
}

} // namespace

bool checkStore(Database& db, const QString& path) {
    ReadTransaction read(db); // one state of the file; fails on a damaged one
    bool anyTable = false;
    size_t ours = 0;
    Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                         "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (tables.step()) {
        anyTable = true;
        for (const char* table : recordTables)
            ours += tables.text(0) == QLatin1String(table);
    }
    if (anyTable && ours == 0)
        throw StoreError(
            QStringLiteral("%1 is not a Quillet store: it holds another program's tables.")
                .arg(path));
    const bool versioned = checkSchemaVersion(db);
    return versioned && ours == std::size(recordTables) && hasChangeLog(db) && hasRecentIndexes(db);
}

// Row ids are never reused (AUTOINCREMENT), so a row deleted by one connection and a row
// inserted by another are never mistaken for one record when contexts merge.
void prepareSchema(Database& db) {
    db.exec("CREATE TABLE IF NOT EXISTS ZTODOTASK ("
            "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, Z_ENT INTEGER, Z_OPT INTEGER, ZID BLOB, "
            "ZTITLE VARCHAR, ZPRIORITY INTEGER, ZDAY TIMESTAMP, ZFIRSTDAY TIMESTAMP, "
            "ZLISTEDAT TIMESTAMP, ZCOMPLETEDAT TIMESTAMP, ZDROPPEDAT TIMESTAMP);"
            "CREATE TABLE IF NOT EXISTS ZDAILYTASK ("
            "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, Z_ENT INTEGER, Z_OPT INTEGER, ZID BLOB, "
            "ZTITLE VARCHAR, ZORDER INTEGER, ZWEEKDAYS INTEGER, ZCREATEDAT TIMESTAMP);"
            "CREATE TABLE IF NOT EXISTS ZDAILYCHECK ("
            "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, Z_ENT INTEGER, Z_OPT INTEGER, "
            "ZDAILYID BLOB, ZDAY TIMESTAMP);"
            "CREATE TABLE IF NOT EXISTS Z_METADATA (Z_KEY VARCHAR PRIMARY KEY, Z_VALUE VARCHAR);");
    checkSchemaVersion(db);
    prepareChangeLog(db);
    prepareRecentIndexes(db);
    Statement read(db, "SELECT 1 FROM Z_METADATA WHERE Z_KEY = 'schemaVersion'");
    if (read.step()) return;
    Statement write(db, "INSERT INTO Z_METADATA (Z_KEY, Z_VALUE) VALUES ('schemaVersion', ?)");
    write.bind(1, QString::fromLatin1(schemaVersion));
    write.step();
}

ModelContainer::ModelContainer(const QString& path, ModelContext::Loading loading) : path_(path) {
    open();
    context_ = std::make_unique<ModelContext>(*db_, loading);
    context_->setWatching(true);
}

ModelContainer::ModelContainer(const QString& path, ModelContext::RecentRows preloaded)
    : path_(path) {
    open();
    context_ = std::make_unique<ModelContext>(*db_, std::move(preloaded));
    context_->setWatching(true);
}

void ModelContainer::open() {
    const QFileInfo info(path_);
    if (info.isDir())
        throw StoreError(QStringLiteral("%1 is a folder, not a store file.").arg(path_));
    if (!QDir().mkpath(info.absolutePath()))
        throw StoreError(QStringLiteral("Can't create the folder %1.").arg(info.absolutePath()));
    db_ = std::make_unique<Database>(path_, Database::Mode::ReadWriteCreate);
    const bool complete = checkStore(*db_, path_); // a refused file is closed again unchanged
    db_->exec("PRAGMA journal_mode=WAL");
    if (!complete) { // no write lock taken where there is nothing to create
        Transaction transaction(*db_);
        prepareSchema(*db_);
        transaction.commit();
    }
}

ModelContainer::~ModelContainer() {
    try {
        if (context_->hasChanges()) context_->save(); // nothing pending is lost on close
    } catch (const StoreError&) {
        // Reported by the context (the store's log); nothing is left to try it again.
    }
    mirror_.reset(); // after the last save, which it sends
    context_.reset();
    db_.reset();
}

} // namespace quillet
