#pragma once
#include "platform/mirror_version.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace quillet {

// The layout of the sync folder that several devices share, which a file-sync tool keeps alike
// on every computer. Each device writes only inside a folder of its own, "quillet-<device id>",
// and there only whole files that never change once written: a change file per send,
// "<seq>.changes" (the seq as 16 digits), and now and then a snapshot of everything it knows,
// "snapshot-<seq>.changes", which covers every seq up to its own; after a snapshot the device
// deletes its own older files. A file is written as a hidden temporary file in the same folder,
// flushed to the disk and then renamed into place, so a sync tool never meets one half
// written and never has two versions of one file to choose between. Every other name (what
// sync tools leave, such as "*.sync-conflict-*", "*(conflicted copy)*", ".syncthing.*.tmp",
// "~*", hidden files, files set aside) is ignored.
//
// A file is text: a header line (a JSON object with the format, the kind, the device and the
// seq, and the number of records), one record version per line (see encodeVersion) and an
// end line repeating the number. A file that doesn't read as such (half copied by a sync tool,
// damaged) is refused as a whole.
namespace mirror_folder {

constexpr int format = 2;
// The file an earlier build shared in place; taken in once (see legacy_mirror.h).
constexpr const char* legacyFileName = "mirror.sqlite";

// The folder of the device `device` inside the sync folder.
QString deviceFolderName(const QString& device);
// The device whose folder has the name `name`, or none for any other name.
std::optional<QString> deviceOfFolder(const QString& name);

struct FileName {
    qint64 seq = 0;
    bool snapshot = false;
    bool operator==(const FileName&) const = default;
};
QString fileName(const FileName& file);
// The file of a name of the exact pattern, or none.
std::optional<FileName> parseFileName(const QString& name);

// The largest change file read. A snapshot holds one line per record, a few hundred bytes
// (a few kB with the longest titles): a store of half a million records, decades of planning
// every day, writes about 150 MB. A larger file is none of ours (a link to a device, damage, a
// crafted file) and is refused unread, so reading one never takes more memory than this.
inline constexpr qint64 maxFileBytes = qint64(256) << 20;

// A folder of the sync folder, open. Everything below the sync folder is reached relative to
// it and never through a link: the sync folder itself may be a link (to a synced drive, say),
// but nothing in it may lead elsewhere. Closed with the object.
class Folder {
public:
    Folder() = default;
    Folder(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Where it was reached, and the path of `name` in it, for messages.
    const QString& path() const { return path_; }
    QString filePath(const QString& name) const;

private:
    int fd_ = -1;
    QString path_;
};

// The sync folder at `path` (a link to it is followed). Not open when it can't be; `error` then
// says why.
Folder openSyncFolder(const QString& path, QString* error = nullptr);
// The folder `name` of the sync folder `sync`: a real folder, never a link; with `create`, made
// when missing. Not open when it isn't there, is a link or can't be opened; `error` then says
// why.
Folder openDeviceFolder(const Folder& sync, const QString& name, bool create,
                        QString* error = nullptr);
// The same from the folder's path, whose parent is the sync folder.
Folder openDeviceFolder(const QString& path, bool create, QString* error = nullptr);

struct Entry {
    FileName file;
    QString name;
    QString path; // for messages
    qint64 size = 0;
    QDateTime modified;
    bool regular = true; // a plain file: not a link, a folder, a pipe or a device
};
// The change files of one device's folder, by seq (a snapshot after a change file of the
// same seq). Empty when the folder is missing or a link.
std::vector<Entry> listFiles(const Folder& deviceFolder);
std::vector<Entry> listFiles(const QString& deviceFolder);

struct DeviceFolder {
    QString device;
    QString name;
    QString path;
};
// The device folders in the sync folder, other than `except`'s; links are none.
std::vector<DeviceFolder> listDevices(const Folder& syncFolder, const QString& except);
std::vector<DeviceFolder> listDevices(const QString& syncFolder, const QString& except);

// A file's contents from the versions' lines. Seq and kind are in the header.
QByteArray encodeFile(const QString& device, const FileName& file,
                      const std::vector<QByteArray>& lines);

struct ChangeFile {
    std::vector<RecordVersion> versions;
};
// `unreadable` when a file can't be opened or read (gone, a permission); `invalid` when it
// doesn't hold what its name says, whole (damaged, or still being copied); `refused` when it
// never will: not a plain file (a link, a pipe, a device), larger than maxFileBytes, or written
// by another device than the one whose folder holds it.
enum class ReadResult { ok, unreadable, invalid, refused };
// Reads the file `name` of `folder` whole, without following a link and without waiting on a
// pipe: `refused` (with why in `problem`, when given) when it is no plain file or larger than
// maxFileBytes, which is then not read; `unreadable` when it can't be opened or read.
ReadResult readPlainFile(const Folder& folder, const QString& name, QByteArray& bytes,
                         QString* problem = nullptr);
// Reads and checks the change file `name` of `device`'s folder, named `file`, without following
// a link and without waiting on a pipe; a refused one is not read. `problem`, when given, tells
// why it was refused.
ReadResult readFile(const Folder& folder, const QString& name, const QString& device,
                    const FileName& file, ChangeFile& out, QString* problem = nullptr);
ReadResult readFile(const QString& path, const QString& device, const FileName& file,
                    ChangeFile& out, QString* problem = nullptr);

// Writes `bytes` as the file `name` in `folder`, whole: an unnamed file there, flushed, then
// linked in under its name; where the file system can't, a hidden temporary file there,
// flushed, then renamed into place. Throws StoreError.
void writeWhole(const Folder& folder, const QString& name, const QByteArray& bytes);
// The same in the folder at `path` (made when missing, inside an existing sync folder).
void writeWhole(const QString& folder, const QString& name, const QByteArray& bytes);
// Removes the hidden temporary files a write cut short left in `folder`.
void removeLeftovers(const Folder& folder);
// Removes the file (or whatever has its name) `name` of `folder`; whether it did.
bool removeFile(const Folder& folder, const QString& name);

// Renames a damaged file to a name beside it that says when it was set aside, which readers
// ignore. Returns the new path, or none when it could not be renamed.
std::optional<QString> setAside(const Folder& folder, const QString& name, const QDateTime& now);
std::optional<QString> setAside(const QString& path, const QDateTime& now);

} // namespace mirror_folder
} // namespace quillet
