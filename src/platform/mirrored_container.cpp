#include "platform/mirrored_container.h"
#include "model/settings.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "model/store_preload.h"
#include "platform/cloud_mirror.h"
#include "platform/mirror_ledger.h"
#include "platform/sync_folder.h"
#include <QFileInfo>

namespace quillet {

namespace {

// Adds the mirror's bookkeeping tables to a store that lacks them before its records are
// read, so the window's context never sees the schema change under it (which it can only
// take in by comparing every row). A store that is missing or incomplete gets them from the
// mirror as before; failures are left to opening the store.
void prepareLedgerAhead(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    try {
        Database db(path, Database::Mode::ReadWrite);
        if (!checkStore(db, path)) return;
        Transaction transaction(db);
        prepareMirrorLedger(db, path);
        transaction.commit();
    } catch (const StoreError&) {
        // Opening the store reports it.
    }
}

} // namespace

QString mirrorFolder() {
    const QString chosen = Settings::shared().syncFolder();
    return chosen.isEmpty() ? defaultSyncFolder() : chosen;
}

std::unique_ptr<ModelContainer> makeContainer(const QString& path, bool sync,
                                              const QString& mirrorAt) {
    if (sync) prepareLedgerAhead(path);
    auto container = std::make_unique<ModelContainer>(path);
    if (sync)
        container->attachMirror(std::make_unique<CloudMirror>(
            container->mainContext(), container->database(), path, mirrorAt));
    return container;
}

std::unique_ptr<ModelContainer> makeContainer(bool sync, StorePreload* preload) {
    // The window's store: unless mirrored (the mirror's exchange needs every row at once), what
    // the first screen shows is read first and the history on a thread meanwhile.
    std::optional<ModelContext::RecentRows> preloaded =
        preload ? preload->take(storeURL()) : std::nullopt;
    if (!sync && preloaded)
        return std::make_unique<ModelContainer>(storeURL(), std::move(*preloaded));
    if (!sync)
        return std::make_unique<ModelContainer>(storeURL(), ModelContext::Loading::recentFirst);
    return makeContainer(storeURL(), sync);
}

CloudMirror* mirrorOf(const ModelContainer& container) {
    return qobject_cast<CloudMirror*>(container.mirror());
}

} // namespace quillet
