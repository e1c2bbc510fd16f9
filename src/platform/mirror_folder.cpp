/*
 * Defines the sync folder's layout on disk: names for device folders and change files, opening and
 * listing folders, encoding and checking change files, writing files whole and setting damaged
 * ones aside. A Folder owns one directory descriptor, and most work below the sync folder goes
 * through openat, fstatat, renameat or unlinkat relative to it, with O_NOFOLLOW or
 * AT_SYMLINK_NOFOLLOW so a link inside is never followed. Reading runs readFile → readPlainFile →
 * readBounded, then checks header, record lines and end line. Writing runs writeWhole → linkWhole,
 * falling back to a hidden ".quillet-" file renamed into place, which removeLeftovers clears.
 * Overloads that take a path open the folder first and delegate.
 */
#include "platform/mirror_folder.h"
#include "model/store_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillet::mirror_folder {

namespace {

// Must agree with the literal in deviceFolderPattern; leftoverPrefix starts with a dot so fallback
// temporary files are hidden and removeLeftovers finds them by prefix.
constexpr const char* folderPrefix = "quillet-";
constexpr const char* leftoverPrefix = ".quillet-";
// Matches the {16} in fileNamePattern; zero padding makes names sort by seq, e.g. seq 42 →
// "0000000000000042.changes".
constexpr int seqDigits = 16;

const QRegularExpression& fileNamePattern() {
    // Anchored: capture 1 is the optional "snapshot-", capture 2 the digits; set-aside names,
    // temporary files and sync tools' copies fail the match.
    static const QRegularExpression pattern(QStringLiteral("^(snapshot-)?([0-9]{16})\\.changes$"));
    return pattern;
}

const QRegularExpression& deviceFolderPattern() {
    // 36 hex digits and dashes, the length of a braceless UUID string, lowercase only.
    static const QRegularExpression pattern(QStringLiteral("^quillet-([0-9a-f-]{36})$"));
    return pattern;
}

// The default argument is read at the call, so a caller that makes another system call first must
// pass the errno it saved.
QString errnoText(int error = errno) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `bytes` to `fd` and flushes it to the disk; the error's text, or empty.
QString writeAndFlush(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // A short write continues from where it stopped, EINTR retries, and zero bytes written counts
    // as failure so the loop cannot spin.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errnoText() : QStringLiteral("nothing written");
        data += written;
        left -= written;
    }
    // The data reaches the disk before any link or rename gives it a name.
    return ::fsync(fd) == 0 ? QString() : errnoText();
}

// Writes `bytes` into a file of `folder` that has no name until it is whole and on disk, then
// links it in as `target`. No temporary name ever shows in the folder: a sync tool watching it
// would track each one, and since it holds removals back for a while, a stream of them makes
// it hold back the folder's real files too. False where the file system has no unnamed files
// or the link fails (`target` exists, no /proc); nothing is left behind then.
bool linkWhole(const Folder& folder, const QByteArray& target, const QByteArray& bytes) {
    // O_TMPFILE makes a file with no name in the folder; file systems without it fail here and the
    // caller falls back.
    const int fd = ::openat(folder.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Linking the /proc path with AT_SYMLINK_FOLLOW names the unnamed file; linkat fails when
    // `target` exists, so this path never replaces a file. Closing an unlinked file discards it.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const bool ok =
        writeAndFlush(fd, bytes).isEmpty() && ::linkat(AT_FDCWD, self.constData(), folder.fd(),
                                                       target.constData(), AT_SYMLINK_FOLLOW) == 0;
    ::close(fd);
    return ok;
}

QDateTime modifiedOf(const struct stat& info) {
    // Seconds and nanoseconds to milliseconds, e.g. tv_sec 1, tv_nsec 2500000 → 1002 ms.
    return QDateTime::fromMSecsSinceEpoch(
        qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

// The names in the folder open as `fd` (its own descriptor is left open).
QStringList namesIn(int fd) {
    QStringList names;
    // A second descriptor for the listing, since closedir closes the one fdopendir took and the
    // Folder's must stay open.
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Names are decoded with the same local encoding encodeName uses, so they round-trip in
        // later *at calls.
        if (name != QLatin1String(".") && name != QLatin1String("..")) names << name;
    }
    ::closedir(dir);
    return names;
}

// Reads what the plain file open as `fd` holds, up to maxFileBytes and one byte more (so a
// file that grew past it is told from one that ends there).
bool readBounded(int fd, qint64 sizeHint, QByteArray& bytes) {
    bytes.clear();
    // What the file holds now, and a byte to find that it ends there.
    bytes.resize(qsizetype(std::clamp<qint64>(sizeHint + 1, 1, maxFileBytes + 1)));
    qsizetype have = 0;
    for (;;) {
        // Keeps at least 64 KiB free before each read by doubling, but never grows past
        // maxFileBytes+1.
        if (bytes.size() - have < 65536)
            bytes.resize(std::min<qsizetype>(std::max<qsizetype>(bytes.size() * 2, 65536),
                                             maxFileBytes + 1));
        // Only reached once the buffer is capped and full: maxFileBytes+1 bytes read, which the
        // caller refuses.
        if (have == bytes.size()) break; // one byte past the bound
        const ssize_t got = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        have += got;
    }
    bytes.truncate(have);
    return true;
}

QString megabytes(qint64 size) {
    // Whole mebibytes, e.g. 314572800 bytes → "300".
    return QString::number(double(size) / (1 << 20), 'f', 0);
}

} // namespace

QString deviceFolderName(const QString& device) {
    return QLatin1String(folderPrefix) + device;
}

std::optional<QString> deviceOfFolder(const QString& name) {
    const QRegularExpressionMatch match = deviceFolderPattern().match(name);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

QString fileName(const FileName& file) {
    // Seq padded to 16 digits; e.g. snapshot seq 7 → "snapshot-0000000000000007.changes". A seq
    // longer than 16 digits makes a name parseFileName rejects.
    return (file.snapshot ? QStringLiteral("snapshot-") : QString()) +
           QStringLiteral("%1.changes").arg(file.seq, seqDigits, 10, QLatin1Char('0'));
}

std::optional<FileName> parseFileName(const QString& name) {
    const QRegularExpressionMatch match = fileNamePattern().match(name);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 seq = match.captured(2).toLongLong(&ok);
    // An all-zero seq is refused: seqs start at 1.
    if (!ok || seq <= 0) return std::nullopt;
    return FileName{seq, match.capturedLength(1) > 0};
}

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, so only one destructor closes the descriptor.
Folder::Folder(Folder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        // Closes its own descriptor before taking the other's; a self-move changes nothing.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

QString Folder::filePath(const QString& name) const {
    return path_ + QLatin1Char('/') + name;
}

Folder openSyncFolder(const QString& path, QString* error) {
    // Plain open without O_NOFOLLOW: the sync folder itself may be a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = QStringLiteral("Can't open %1: %2").arg(path, errnoText());
        return {};
    }
    return Folder(fd, path);
}

Folder openDeviceFolder(const Folder& sync, const QString& name, bool create, QString* error) {
    const QString path = sync.filePath(name);
    const QByteArray encoded = QFile::encodeName(name);
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(sync.fd(), encoded.constData(), flags);
    // Only a missing folder is made; EEXIST means another process made it meanwhile, and it is
    // opened all the same.
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(sync.fd(), encoded.constData(), 0755) == 0 || errno == EEXIST)
            fd = ::openat(sync.fd(), encoded.constData(), flags);
    }
    if (fd < 0) {
        // Saved before fstatat overwrites errno; the no-follow stat then tells a link apart
        // whatever error the open gave.
        const int failure = errno;
        struct stat info {};
        const bool link =
            ::fstatat(sync.fd(), encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode);
        if (error)
            *error = link ? QStringLiteral("%1 is a link, not a folder; nothing is written "
                                           "through it or read from it.")
                                .arg(path)
                          : QStringLiteral("Can't open %1: %2").arg(path, errnoText(failure));
        return {};
    }
    return Folder(fd, path);
}

Folder openDeviceFolder(const QString& path, bool create, QString* error) {
    // The parent is taken as the sync folder and the last component as the device folder's name.
    const QFileInfo info(path);
    const Folder sync = openSyncFolder(info.path(), error);
    if (!sync.isOpen()) return {};
    return openDeviceFolder(sync, info.fileName(), create, error);
}

std::vector<Entry> listFiles(const Folder& deviceFolder) {
    std::vector<Entry> entries;
    if (!deviceFolder.isOpen()) return entries;
    for (const QString& name : namesIn(deviceFolder.fd())) {
        const std::optional<FileName> file = parseFileName(name);
        if (!file) continue;
        struct stat info {};
        // No-follow stat: a link with a change file's name is listed with regular false, never
        // stat'ed through.
        if (::fstatat(deviceFolder.fd(), QFile::encodeName(name).constData(), &info,
                      AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        entries.push_back({*file, name, deviceFolder.filePath(name), qint64(info.st_size),
                           modifiedOf(info), S_ISREG(info.st_mode)});
    }
    // By seq, and at equal seq the change file before the snapshot, e.g. 5.changes, snapshot-5,
    // 6.changes.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.file.seq != b.file.seq ? a.file.seq < b.file.seq
                                        : !a.file.snapshot && b.file.snapshot;
    });
    return entries;
}

std::vector<Entry> listFiles(const QString& deviceFolder) {
    return listFiles(openDeviceFolder(deviceFolder, false));
}

std::vector<DeviceFolder> listDevices(const Folder& syncFolder, const QString& except) {
    std::vector<DeviceFolder> devices;
    if (!syncFolder.isOpen()) return devices;
    QStringList names = namesIn(syncFolder.fd());
    // Sorted so devices come out in name order on every call.
    names.sort();
    for (const QString& name : names) {
        const std::optional<QString> device = deviceOfFolder(name);
        if (!device || *device == except) continue;
        struct stat info {};
        // A link to a folder stats as a link, not a folder, and is skipped.
        if (::fstatat(syncFolder.fd(), QFile::encodeName(name).constData(), &info,
                      AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode))
            continue; // a link (to anywhere) is no device's folder
        devices.push_back({*device, name, syncFolder.filePath(name)});
    }
    return devices;
}

std::vector<DeviceFolder> listDevices(const QString& syncFolder, const QString& except) {
    return listDevices(openSyncFolder(syncFolder), except);
}

QByteArray encodeFile(const QString& device, const FileName& file,
                      const std::vector<QByteArray>& lines) {
    QJsonObject header;
    // Every field readFile checks: marker, format, kind, device, seq and count.
    header.insert(QLatin1String("quillet"), QLatin1String("changes"));
    header.insert(QLatin1String("format"), format);
    header.insert(QLatin1String("kind"),
                  file.snapshot ? QLatin1String("snapshot") : QLatin1String("changes"));
    header.insert(QLatin1String("device"), device);
    header.insert(QLatin1String("seq"), file.seq);
    header.insert(QLatin1String("count"), qint64(lines.size()));
    QByteArray bytes = QJsonDocument(header).toJson(QJsonDocument::Compact);
    bytes += '\n';
    // Header, each line with its newline, and 32 bytes for the end line, which for count 3 is
    // `{"end":3}\n`, 10 bytes.
    qsizetype size = bytes.size() + 32;
    for (const QByteArray& line : lines)
        size += line.size() + 1;
    bytes.reserve(size);
    for (const QByteArray& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    // A file cut short loses this line, so readFile rejects it as invalid.
    bytes += "{\"end\":" + QByteArray::number(qint64(lines.size())) + "}\n";
    return bytes;
}

ReadResult readPlainFile(const Folder& folder, const QString& name, QByteArray& bytes,
                         QString* problem) {
    bytes.clear();
    auto refuse = [&](const QString& why) {
        if (problem) *problem = why;
        return ReadResult::refused;
    };
    if (!folder.isOpen()) return ReadResult::unreadable;
    // Never through a link, and never waiting for a pipe's writer.
    const int fd = ::openat(folder.fd(), QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return refuse(QStringLiteral("it is a link"));
        return ReadResult::unreadable;
    }
    struct stat info {};
    // When fstat fails the checks are skipped and the read is not tried, giving unreadable.
    const bool opened = ::fstat(fd, &info) == 0;
    if (opened && !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("it is not a plain file"));
    }
    // Checked before reading, so an oversized file is never read.
    if (opened && info.st_size > maxFileBytes) {
        ::close(fd);
        return refuse(QStringLiteral("it is larger (%1 MB) than any store writes")
                          .arg(megabytes(info.st_size)));
    }
    const bool read = opened && readBounded(fd, qint64(info.st_size), bytes);
    ::close(fd);
    if (!read) return ReadResult::unreadable;
    // The file grew past the bound after fstat: readBounded stopped at maxFileBytes+1 bytes.
    if (bytes.size() > maxFileBytes)
        return refuse(QStringLiteral("it is larger than any store writes"));
    return ReadResult::ok;
}

ReadResult readFile(const Folder& folder, const QString& name, const QString& device,
                    const FileName& file, ChangeFile& out, QString* problem) {
    out.versions.clear();
    auto refuse = [&](const QString& why) {
        if (problem) *problem = why;
        return ReadResult::refused;
    };
    QByteArray bytes;
    if (const ReadResult read = readPlainFile(folder, name, bytes, problem); read != ReadResult::ok)
        return read;
    // A truncated copy rarely ends in a newline; the first newline ends the header.
    if (!bytes.endsWith('\n')) return ReadResult::invalid;
    qsizetype at = bytes.indexOf('\n');
    if (at < 0) return ReadResult::invalid;
    QJsonParseError error;
    const QJsonDocument headerDocument = QJsonDocument::fromJson(bytes.left(at), &error);
    if (error.error != QJsonParseError::NoError || !headerDocument.isObject())
        return ReadResult::invalid;
    const QJsonObject header = headerDocument.object();
    // A missing or non-integer count becomes -1 and is rejected below.
    const qint64 count = header.value(QLatin1String("count")).toInteger(-1);
    // Seq and kind must match the file's name, and the format this build's.
    if (header.value(QLatin1String("quillet")).toString() != QLatin1String("changes") ||
        header.value(QLatin1String("format")).toInt() != format ||
        header.value(QLatin1String("seq")).toInteger() != file.seq ||
        header.value(QLatin1String("kind")).toString() !=
            (file.snapshot ? QLatin1String("snapshot") : QLatin1String("changes")) ||
        count < 0)
        return ReadResult::invalid;
    // A whole header that names another device: no copying makes it this device's file.
    if (header.value(QLatin1String("device")).toString() != device)
        return refuse(QStringLiteral("it claims to be written by another computer (%1)")
                          .arg(header.value(QLatin1String("device")).toString().left(64)));
    // A line holds a record at least: a count beyond the lines there is not whole.
    if (count > bytes.size() / 2) return ReadResult::invalid;
    out.versions.reserve(size_t(count));
    ++at;
    for (qint64 i = 0; i < count; ++i) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) return ReadResult::invalid;
        std::optional<RecordVersion> version =
            decodeVersion(QByteArray::fromRawData(bytes.constData() + at, end - at));
        if (!version) return ReadResult::invalid;
        out.versions.push_back(std::move(*version));
        at = end + 1;
    }
    const QByteArray last = bytes.mid(at);
    // After exactly `count` lines the rest must be the end line alone; e.g. count 2 needs
    // `{"end":2}\n`, and extra lines fail.
    if (last != "{\"end\":" + QByteArray::number(count) + "}\n") return ReadResult::invalid;
    return ReadResult::ok;
}

ReadResult readFile(const QString& path, const QString& device, const FileName& file,
                    ChangeFile& out, QString* problem) {
    const QFileInfo info(path);
    // The device folder is opened without creating it.
    return readFile(openDeviceFolder(info.path(), false), info.fileName(), device, file, out,
                    problem);
}

void writeWhole(const Folder& folder, const QString& name, const QByteArray& bytes) {
    if (!folder.isOpen())
        throw StoreError(QStringLiteral("Can't write %1: the folder is not open.").arg(name));
    const QByteArray target = QFile::encodeName(name);
    // Falls back when there is no O_TMPFILE or /proc, or `target` exists; the rename below
    // replaces an existing `target`, which linkWhole never does.
    if (!linkWhole(folder, target, bytes)) {
        const QByteArray temporary = QFile::encodeName(
            QLatin1String(leftoverPrefix) +
            QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".tmp"));
        // O_EXCL and O_NOFOLLOW: never reuses an existing name or writes through a link.
        const int fd = ::openat(folder.fd(), temporary.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            throw StoreError(
                QStringLiteral("Can't write in %1: %2").arg(folder.path(), errnoText()));
        QString failure = writeAndFlush(fd, bytes);
        ::close(fd);
        if (failure.isEmpty() &&
            ::renameat(folder.fd(), temporary.constData(), folder.fd(), target.constData()) != 0)
            failure = errnoText();
        // On failure the temporary file is unlinked; one left by a crash before the rename waits
        // for removeLeftovers.
        if (!failure.isEmpty()) {
            ::unlinkat(folder.fd(), temporary.constData(), 0);
            throw StoreError(
                QStringLiteral("Can't write %1: %2").arg(folder.filePath(name), failure));
        }
    }
    ::fsync(folder.fd()); // the new name itself reaches the disk
}

void writeWhole(const QString& folder, const QString& name, const QByteArray& bytes) {
    QString error;
    // Makes the device folder when missing; the sync folder must exist.
    const Folder open = openDeviceFolder(folder, true, &error);
    if (!open.isOpen()) throw StoreError(error);
    writeWhole(open, name, bytes);
}

void removeLeftovers(const Folder& folder) {
    if (!folder.isOpen()) return;
    // unlinkat with no flags removes no folder, so a folder with this prefix stays.
    for (const QString& name : namesIn(folder.fd()))
        if (name.startsWith(QLatin1String(leftoverPrefix)))
            ::unlinkat(folder.fd(), QFile::encodeName(name).constData(), 0);
}

bool removeFile(const Folder& folder, const QString& name) {
    // Removes a link itself, never what it points to; a folder is not removed.
    return folder.isOpen() && ::unlinkat(folder.fd(), QFile::encodeName(name).constData(), 0) == 0;
}

namespace {

QString asideName(const QString& name, const QDateTime& now) {
    // Name plus ".damaged-" plus the UTC time to the millisecond; the suffix stops fileNamePattern
    // from matching it.
    return name + QStringLiteral(".damaged-") +
           now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
}

} // namespace

std::optional<QString> setAside(const Folder& folder, const QString& name, const QDateTime& now) {
    const QString target = asideName(name, now);
    // renameat replaces anything already holding the target name.
    if (!folder.isOpen() || ::renameat(folder.fd(), QFile::encodeName(name).constData(),
                                       folder.fd(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return folder.filePath(target);
}

std::optional<QString> setAside(const QString& path, const QDateTime& now) {
    // The whole path is renamed as given, not relative to a Folder, so links in its parent path
    // are followed.
    const QString target = asideName(path, now);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

} // namespace quillet::mirror_folder
