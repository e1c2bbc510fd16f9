#pragma once
#include <QString>

namespace quillet {

// The folder that sync goes through when none was chosen: the cloud container's folder in the
// user's data folder. Creates nothing.
QString defaultSyncFolder();

// Why `folder` can't carry sync, in words for the user: it can't be created, or nothing can be
// written in it. Empty when it can; the folder then exists.
QString syncFolderProblem(const QString& folder);

// `path` as the user reads it: the home folder at its start shortened to "~".
QString homeShortened(const QString& path);

} // namespace quillet
