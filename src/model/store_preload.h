#pragma once
#include "model/model_context.h"
#include <QString>
#include <optional>
#include <thread>

namespace quillet {

// Reads the recent rows of a store on a thread of its own, so that reading them overlaps
// whatever the program does before it opens the store (connecting to the display, say).
class StorePreload {
public:
    // Starts reading the store at `path`; a store that can't be read yields nothing.
    explicit StorePreload(const QString& path);
    ~StorePreload(); // waits for the read
    StorePreload(const StorePreload&) = delete;
    StorePreload& operator=(const StorePreload&) = delete;

    // Waits for the read; the rows when `path` is the store read and the read worked, else
    // none. Once only.
    std::optional<ModelContext::RecentRows> take(const QString& path);

private:
    QString path_;
    std::optional<ModelContext::RecentRows> rows_;
    std::thread thread_;
};

} // namespace quillet
