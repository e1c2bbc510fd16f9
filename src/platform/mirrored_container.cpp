#include "platform/mirrored_container.h"
#include "build_settings.h"
#include "platform/cloud_mirror.h"
#include <QStandardPaths>

namespace quillet {

QString mirrorFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + QLatin1String(build::cloudContainerId);
}

std::unique_ptr<ModelContainer> makeContainer(const QString& path, bool sync,
                                              const QString& mirrorAt) {
    auto container = std::make_unique<ModelContainer>(path);
    if (sync)
        container->attachMirror(std::make_unique<CloudMirror>(
            container->mainContext(), container->database(), path, mirrorAt));
    return container;
}

std::unique_ptr<ModelContainer> makeContainer(bool sync) {
    // The window's store: unless mirrored (the mirror's exchange needs every row at once), what
    // the first screen shows is read first and the history on a thread meanwhile.
    if (!sync)
        return std::make_unique<ModelContainer>(storeURL(), ModelContext::Loading::recentFirst);
    return makeContainer(storeURL(), sync);
}

CloudMirror* mirrorOf(const ModelContainer& container) {
    return qobject_cast<CloudMirror*>(container.mirror());
}

} // namespace quillet
