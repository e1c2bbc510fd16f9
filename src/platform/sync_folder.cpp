#include "platform/sync_folder.h"
#include "build_settings.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace quillet {

QString defaultSyncFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + QLatin1String(build::cloudContainerId);
}

QString syncFolderProblem(const QString& folder) {
    const QString shown = homeShortened(folder);
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("Couldn't sync through %1: the folder can't be created.").arg(shown);
    // Permissions alone don't tell (read-only mounts, access lists): try a file there.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quillet-probe-XXXXXX")));
    if (!probe.open() || probe.write("q", 1) != 1 || !probe.flush())
        return QStringLiteral("Couldn't sync through %1: Quillet can't write to that folder.")
            .arg(shown);
    return {};
}

QString homeShortened(const QString& path) {
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString clean = QDir::cleanPath(path);
    if (home.isEmpty() || home == QLatin1String("/")) return clean;
    if (clean == home) return QStringLiteral("~");
    if (clean.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + clean.mid(home.size());
    return clean;
}

} // namespace quillet
