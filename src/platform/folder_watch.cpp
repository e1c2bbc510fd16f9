#include "platform/folder_watch.h"
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace quillet {

namespace {

constexpr uint32_t folderEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                  IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR;

// File systems whose changes made elsewhere (another computer, a server) raise no notice here.
constexpr unsigned long unheardFileSystems[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE (sshfs, rclone, cloud drives)
    0x01021997, // 9p
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x00C36400, // Ceph
    0x73757245, // Coda
    0x0000564C, // NCP
    0x7461636F, // OCFS2
    0x01161970, // GFS2
    0x47504653, // GPFS
    0x0BD00BD0, // Lustre
    0x20030528, // OrangeFS
    0x786F4256, // VirtualBox shared folders
};

} // namespace

bool FolderWatch::hearsOthers(const QString& path) {
    struct statfs info;
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0) return false;
    for (const unsigned long type : unheardFileSystems)
        if ((static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL) == type) return false;
    return true;
}

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &FolderWatch::readEvents);
}

FolderWatch::~FolderWatch() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::watch(const std::vector<Folder>& folders) {
    if (fd_ < 0) return folders.empty();
    bool all = true;
    std::map<int, QString> next;
    for (const Folder& folder : folders) {
        // Watching a folder again is cheap, and follows a link that now leads elsewhere.
        const int wd =
            ::inotify_add_watch(fd_, QFile::encodeName(folder.path).constData(), folderEvents);
        if (wd < 0) {
            all = false;
            continue;
        }
        const auto [at, fresh] = next.try_emplace(wd, folder.onlyEntry);
        if (!fresh && !at->second.isEmpty() && at->second != folder.onlyEntry)
            at->second.clear(); // watched for two reasons: every entry counts
    }
    for (const auto& [wd, entry] : watches_)
        if (!next.count(wd)) ::inotify_rm_watch(fd_, wd);
    watches_ = std::move(next);
    return all;
}

void FolderWatch::readEvents() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool relevant = false;
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0) break; // EAGAIN: all read
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                relevant = true;
                continue;
            }
            const auto watch = watches_.find(event->wd);
            if (watch == watches_.end()) continue; // one given up already
            if (event->mask & IN_IGNORED) {        // the folder went: the next look finds out
                watches_.erase(watch);
                relevant = true;
                continue;
            }
            if (!watch->second.isEmpty() &&
                (event->len == 0 || QFile::decodeName(event->name) != watch->second))
                continue;
            relevant = true;
        }
    }
    if (relevant) emit changed();
}

} // namespace quillet
