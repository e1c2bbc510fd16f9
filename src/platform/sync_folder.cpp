/*
 * Chooses and checks the folder that sync goes through. The default is Quillet/Sync in the user's
 * data folder, unless an earlier build's default, named after the cloud container id, is still in
 * use. syncFolderProblem tests a folder by creating it and writing a temporary file. homeShortened
 * prepares paths for the user-facing messages.
 */
#include "platform/sync_folder.h"
#include "build_settings.h"
#include "model/settings.h"
#include "platform/mirror_folder.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace quillet {

namespace {

QString dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Whether the default folder of earlier builds holds sync that is going on.
bool inUse(const QString& folder) {
    const QFileInfo info(folder);
    // A link counts even when its target is missing.
    if (info.isSymLink()) return true;
    if (!info.isDir()) return false;
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(QLatin1String(mirror_folder::legacyFileName))).isFile()) return true;
    // Any subfolder whose name deviceOfFolder accepts marks the folder in use; other subfolders
    // don't.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (mirror_folder::deviceOfFolder(name)) return true;
    return false;
}

} // namespace

QString defaultSyncFolder() {
    const QString earlier =
        dataFolder() + QLatin1Char('/') + QLatin1String(build::cloudContainerId);
    if (inUse(earlier)) return earlier;
    return dataFolder() + QStringLiteral("/Quillet/Sync");
}

void makeDefaultSyncFolder() {
    if (!Settings::shared().syncFolder().isEmpty()) return;
    const QString folder = defaultSyncFolder();
    // A link that points nowhere stays as it is: its drive comes back.
    if (!QFileInfo(folder).isSymLink()) QDir().mkpath(folder);
}

QString syncFolderProblem(const QString& folder) {
    const QString shown = homeShortened(folder);
    // mkpath also succeeds on a folder that already exists, so an existing folder passes here.
    // isDir then rejects a path that still isn't a folder.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("Couldn't sync through %1: the folder can't be created.").arg(shown);
    // Permissions alone don't tell (read-only mounts, access lists): try a file there.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quillet-probe-XXXXXX")));
    // The probe is removed when it goes out of scope. flush makes a full disk or quota fail here
    // rather than later.
    if (!probe.open() || probe.write("q", 1) != 1 || !probe.flush())
        return QStringLiteral("Couldn't sync through %1: Quillet can't write to that folder.")
            .arg(shown);
    return {};
}

QString homeShortened(const QString& path) {
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString clean = QDir::cleanPath(path);
    // With a home of "/" every path would shorten, so no path is shortened.
    if (home.isEmpty() || home == QLatin1String("/")) return clean;
    if (clean == home) return QStringLiteral("~");
    // E.g. with home /home/u, /home/u/Sync gives ~/Sync, while /home/user2 keeps its full path
    // because it only shares the prefix without the slash.
    if (clean.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + clean.mid(home.size());
    return clean;
}

} // namespace quillet
