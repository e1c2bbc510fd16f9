#pragma once
#include "model/model_context.h"
#include <QObject>
#include <QString>
#include <memory>

namespace quillet {

class Database;

// One open store file (created when missing) and its main context, which watches the file for
// other connections' commits; throws StoreError.
class ModelContainer {
public:
    // `loading` is how the main context reads the store (see ModelContext::Loading).
    explicit ModelContainer(const QString& path,
                            ModelContext::Loading loading = ModelContext::Loading::all);
    // Loading::recentFirst, starting from the recent rows read before (see StorePreload).
    ModelContainer(const QString& path, ModelContext::RecentRows preloaded);
    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    ModelContext& mainContext() { return *context_; }
    const QString& path() const { return path_; }
    Database& database() { return *db_; }

    // Hands over what keeps this store in step with others (the mirror): it lives until the
    // container closes, after the final save, which it still sees.
    void attachMirror(std::unique_ptr<QObject> mirror) { mirror_ = std::move(mirror); }
    QObject* mirror() const { return mirror_.get(); }
    bool isMirrored() const { return mirror_ != nullptr; }

private:
    // Opens the file (creating it and its tables when missing) and checks it.
    void open();

    QString path_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<ModelContext> context_;
    std::unique_ptr<QObject> mirror_;
};

inline constexpr const char* storeFileName = "Fernly.store";
inline constexpr const char* schemaVersion = "1.0.0";

// Where the store file lies: the app-group folder when it exists, else the program's data
// folder. Creates nothing.
QString storeURL();

// Refuses, reading only, a file that is not this build's store: a damaged file, another
// program's database (tables, none of the store's), or a store of another schema version.
// An empty file passes. Returns whether every table, the change log (see change_log.h) and the
// schema version are there already. Throws StoreError.
bool checkStore(Database& db, const QString& path);
// Creates the tables and the change log when missing and checks the schema version; throws
// StoreError.
void prepareSchema(Database& db);

} // namespace quillet
