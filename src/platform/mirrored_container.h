#pragma once
#include "model/model_container.h"
#include <QString>
#include <memory>

namespace quillet {

class CloudMirror;
class StorePreload;

// The folder of the mirror that devices share: the one chosen in Settings ("syncFolder"), else
// the default (see defaultSyncFolder()). Creates nothing.
QString mirrorFolder();

// Opens (creating when missing) the store at `path`, or at storeURL(); with `sync`, keeps it in
// step with the mirror in `mirrorAt` (a mirror that can't be used never keeps the store from
// opening). Throws StoreError.
// Without sync, the window's store starts from the rows `preload` read, when given.
std::unique_ptr<ModelContainer> makeContainer(bool sync, StorePreload* preload = nullptr);
std::unique_ptr<ModelContainer> makeContainer(const QString& path, bool sync,
                                              const QString& mirrorAt = mirrorFolder());

// The mirroring of `container`; null when not mirrored.
CloudMirror* mirrorOf(const ModelContainer& container);

} // namespace quillet
