#pragma once
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace quillet {

// Tells when something changes in a few folders, through the kernel's file-change notification
// (inotify): an entry made, written and closed, moved in or out, removed or its attributes
// changed, and the folder itself removed, moved or unmounted. A file written in place is heard
// once its writer closes it, so a reader never waits for a later change to find it whole. No
// timer runs, and nothing wakes while nothing changes.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    struct Folder {
        QString path; // followed when it is a link
        // When set, only changes of the entry of this name count (a folder watched for one
        // entry of it: a link replaced, a folder made again).
        QString onlyEntry;
    };

    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Watches exactly `folders` from now on. Returns whether every one of them is watched (a
    // folder that is missing, or the system's limit on watches reached, is not).
    bool watch(const std::vector<Folder>& folders);
    // Whether notification works at all (the system may refuse it).
    bool isAvailable() const { return fd_ >= 0; }
    // Whether notification hears what others change in `path`: not on a network or FUSE file
    // system (NFS, SMB, 9p, sshfs and the like), where only this computer's own changes are
    // told. Follows a link; a path that can't be looked at isn't heard.
    static bool hearsOthers(const QString& path);

signals:
    // Something changed in a watched folder, or notices were lost: look at them all again.
    void changed();

private:
    void readEvents();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Watch descriptor → the entry it counts for (empty: every entry).
    std::map<int, QString> watches_;
};

} // namespace quillet
