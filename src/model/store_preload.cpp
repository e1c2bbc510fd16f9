#include "model/store_preload.h"
#include "model/store_error.h"
#include <QFileInfo>

namespace quillet {

StorePreload::StorePreload(const QString& path) : path_(path) {
    thread_ = std::thread([this] {
        if (!QFileInfo(path_).isFile()) return; // a first start: nothing to read
        try {
            rows_ = ModelContext::readRecent(path_, ModelContext::recentCutoff());
        } catch (const StoreError&) {
            // Opening the store reads it again and says what is wrong.
        }
    });
}

StorePreload::~StorePreload() {
    if (thread_.joinable()) thread_.join();
}

std::optional<ModelContext::RecentRows> StorePreload::take(const QString& path) {
    if (thread_.joinable()) thread_.join();
    if (path != path_) return std::nullopt;
    return std::exchange(rows_, std::nullopt);
}

} // namespace quillet
