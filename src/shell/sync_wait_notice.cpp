/*
 * Keeps the window's notice bar and the Settings sync footer in step with the cloud mirror's
 * obstacle. update() reads the obstacle, which counts as none when no mirror is set. It then posts
 * or clears the bar's notice under a fixed key and sets the footer text. Each setter stores its
 * target and re-runs update(), so they work in any order. The mirror's statusChanged signal also
 * triggers update(). text() and footer() only map an obstacle to wording.
 */
#include "shell/sync_wait_notice.h"
#include "look/notice_bar.h"
#include "platform/sync_folder.h"
#include "shell/settings_view.h"

namespace quillet {

// One key for this notice, so that posting and clearing address the same entry on the bar.
const QString SyncWaitNotice::key = QStringLiteral("sync");

SyncWaitNotice::SyncWaitNotice(QObject* parent) : QObject(parent) {}

void SyncWaitNotice::setMirror(CloudMirror* mirror) {
    // The old mirror's connection is dropped first, so its status changes no longer reach
    // update(). On the first call the connection is still default-constructed, and disconnecting
    // it does nothing.
    disconnect(changed_);
    mirror_ = mirror;
    if (mirror)
        changed_ = connect(mirror, &CloudMirror::statusChanged, this, &SyncWaitNotice::update);
    update();
}

void SyncWaitNotice::setBar(NoticeBar* bar) {
    bar_ = bar;
    update();
}

void SyncWaitNotice::setSettings(SettingsView* settings) {
    settings_ = settings;
    update();
}

void SyncWaitNotice::update() {
    const CloudMirror::Obstacle obstacle =
        mirror_ ? mirror_->obstacle() : CloudMirror::Obstacle::none;
    if (bar_) {
        if (obstacle == CloudMirror::Obstacle::none)
            bar_->clear(key);
        else
            bar_->post(key, text(mirror_->folder(), obstacle));
    }
    // For no obstacle the footer receives an empty string.
    if (settings_) settings_->setSyncWaiting(footer(obstacle));
}

QString SyncWaitNotice::text(const QString& folder, CloudMirror::Obstacle obstacle) {
    const QString start =
        QStringLiteral("Changes wait for the sync folder %1: ").arg(homeShortened(folder));
    switch (obstacle) {
    case CloudMirror::Obstacle::none:
        // update() clears the bar rather than posting for this case, so this empty text is not
        // shown there.
        return {};
    case CloudMirror::Obstacle::missing:
        return start + QStringLiteral("it can't be found.");
    case CloudMirror::Obstacle::unreadable:
        return start + QStringLiteral("Quillet can't open it.");
    case CloudMirror::Obstacle::unwritable:
        return start + QStringLiteral("Quillet can't write to it.");
    case CloudMirror::Obstacle::ownFolderNotOwn:
        return start + QStringLiteral("this computer's folder in it is a link or a file, not a "
                                      "folder of its own.");
    }
    // Reached only for a value outside the listed enumerators; the footer below does the same.
    return {};
}

QString SyncWaitNotice::footer(CloudMirror::Obstacle obstacle) {
    switch (obstacle) {
    case CloudMirror::Obstacle::none:
        return {};
    case CloudMirror::Obstacle::missing:
        return QStringLiteral("Changes wait on this computer: the folder can't be found. They're "
                              "shared once it's back.");
    case CloudMirror::Obstacle::unreadable:
        return QStringLiteral("Changes wait on this computer: Quillet can't open the folder. "
                              "They're shared once it can.");
    case CloudMirror::Obstacle::unwritable:
        return QStringLiteral("Changes wait on this computer: Quillet can't write to the folder. "
                              "They're shared once it can.");
    case CloudMirror::Obstacle::ownFolderNotOwn:
        return QStringLiteral("Changes wait on this computer: this computer's folder in the sync "
                              "folder is a link or a file. They're shared once it's a folder "
                              "again.");
    }
    return {};
}

} // namespace quillet
