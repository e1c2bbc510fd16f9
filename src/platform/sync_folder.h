#pragma once
#include <QString>

namespace quillet {

// The folder that sync goes through when none was chosen: "Quillet/Sync" in the user's data
// folder. Where the folder earlier builds used by default (named after the cloud container) is
// in use, that one instead, so sync doesn't move on an upgrade: it holds this computer's or
// another's device folder or an earlier build's shared file, or it is a link (to a drive that
// may not be mounted now). Creates nothing.
QString defaultSyncFolder();

// Makes the default sync folder when no other was chosen: turning sync on chooses it. A failure
// shows later as the folder being out of reach.
void makeDefaultSyncFolder();

// Why `folder` can't carry sync, in words for the user: it can't be created, or nothing can be
// written in it. Empty when it can; the folder then exists.
QString syncFolderProblem(const QString& folder);

// `path` as the user reads it: the home folder at its start shortened to "~".
QString homeShortened(const QString& path);

} // namespace quillet
