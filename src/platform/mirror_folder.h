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

struct Entry {
    FileName file;
    QString path;
    qint64 size = 0;
    QDateTime modified;
};
// The change files of one device's folder, by seq (a snapshot after a change file of the
// same seq). Empty when the folder is missing.
std::vector<Entry> listFiles(const QString& deviceFolder);

struct DeviceFolder {
    QString device;
    QString path;
};
// The device folders in the sync folder, other than `except`'s.
std::vector<DeviceFolder> listDevices(const QString& syncFolder, const QString& except);

// A file's contents from the versions' lines. Seq and kind are in the header.
QByteArray encodeFile(const QString& device, const FileName& file,
                      const std::vector<QByteArray>& lines);

struct ChangeFile {
    std::vector<RecordVersion> versions;
};
enum class ReadResult { ok, unreadable, invalid };
// Reads and checks a change file of `device` named `file`. `unreadable` when it can't be
// opened (gone, a permission), `invalid` when it doesn't hold what its name says, whole.
ReadResult readFile(const QString& path, const QString& device, const FileName& file,
                    ChangeFile& out);

// Writes `bytes` as the file `name` in `folder` (created when missing), whole: an unnamed file
// there, flushed, then linked in under its name; where the file system can't, a hidden
// temporary file there, flushed, then renamed into place. Throws StoreError.
void writeWhole(const QString& folder, const QString& name, const QByteArray& bytes);
// Removes the hidden temporary files a write cut short left in `folder`.
void removeLeftovers(const QString& folder);

// Renames a damaged file to a name beside it that says when it was set aside, which readers
// ignore. Returns the new path, or none when it could not be renamed.
std::optional<QString> setAside(const QString& path, const QDateTime& now);

} // namespace mirror_folder
} // namespace quillet
