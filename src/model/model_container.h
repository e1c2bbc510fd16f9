#pragma once
#include "model/model_context.h"
#include <QString>
#include <memory>

namespace quillet {

class CloudMirror;
class Database;

// The folder of the mirror that devices share: the cloud container's folder in the user's
// data folder (the user may place it in any synced directory). Creates nothing.
QString mirrorFolder();

// One open store file and its main context; with `sync`, kept in step with the mirror in
// `mirrorAt` (a mirror that can't be used never keeps the store from opening).
class ModelContainer {
public:
    ModelContainer(const QString& path, bool sync, const QString& mirrorAt = mirrorFolder());
    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    ModelContext& mainContext() { return *context_; }
    const QString& path() const { return path_; }
    bool isMirrored() const { return sync_; }
    Database& database() { return *db_; }
    // The mirroring of this store; null when not mirrored.
    CloudMirror* mirror() { return mirror_.get(); }

private:
    QString path_;
    bool sync_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<ModelContext> context_;
    std::unique_ptr<CloudMirror> mirror_;
};

inline constexpr const char* storeFileName = "Fernly.store";
inline constexpr const char* schemaVersion = "1.0.0";

// Where the store file lies: the app-group folder when it exists, else the program's data
// folder. Creates nothing.
QString storeURL();

// Opens (creating when missing) the store at `path`, or at storeURL(); throws StoreError.
std::unique_ptr<ModelContainer> makeContainer(bool sync);
std::unique_ptr<ModelContainer> makeContainer(const QString& path, bool sync);
std::unique_ptr<ModelContainer> makeContainer(const QString& path, bool sync,
                                              const QString& mirrorAt);

// Creates the tables when missing and checks the schema version; throws StoreError.
void prepareSchema(Database& db);

} // namespace quillet
