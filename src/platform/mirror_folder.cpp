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
#include <fcntl.h>
#include <unistd.h>

namespace quillet::mirror_folder {

namespace {

constexpr const char* folderPrefix = "quillet-";
constexpr const char* leftoverPrefix = ".quillet-";
constexpr int seqDigits = 16;

const QRegularExpression& fileNamePattern() {
    static const QRegularExpression pattern(QStringLiteral("^(snapshot-)?([0-9]{16})\\.changes$"));
    return pattern;
}

const QRegularExpression& deviceFolderPattern() {
    static const QRegularExpression pattern(QStringLiteral("^quillet-([0-9a-f-]{36})$"));
    return pattern;
}

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Flushes what was written to `path` (a file or a folder) to the disk.
bool flush(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes all of `bytes` to `fd` and flushes it to the disk; the error's text, or empty.
QString writeAndFlush(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errnoText() : QStringLiteral("nothing written");
        data += written;
        left -= written;
    }
    return ::fsync(fd) == 0 ? QString() : errnoText();
}

// Writes `bytes` into a file of `folder` that has no name until it is whole and on disk, then
// links it in as `target`. No temporary name ever shows in the folder: a sync tool watching it
// would track each one, and since it holds removals back for a while, a stream of them makes
// it hold back the folder's real files too. False where the file system has no unnamed files
// or the link fails (`target` exists, no /proc); nothing is left behind then.
bool linkWhole(const QString& folder, const QString& target, const QByteArray& bytes) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const bool ok = writeAndFlush(fd, bytes).isEmpty() &&
                    ::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                             QFile::encodeName(target).constData(), AT_SYMLINK_FOLLOW) == 0;
    ::close(fd);
    return ok;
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
    return (file.snapshot ? QStringLiteral("snapshot-") : QString()) +
           QStringLiteral("%1.changes").arg(file.seq, seqDigits, 10, QLatin1Char('0'));
}

std::optional<FileName> parseFileName(const QString& name) {
    const QRegularExpressionMatch match = fileNamePattern().match(name);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 seq = match.captured(2).toLongLong(&ok);
    if (!ok || seq <= 0) return std::nullopt;
    return FileName{seq, match.capturedLength(1) > 0};
}

std::vector<Entry> listFiles(const QString& deviceFolder) {
    std::vector<Entry> entries;
    const QFileInfoList infos =
        QDir(deviceFolder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : infos) {
        const std::optional<FileName> file = parseFileName(info.fileName());
        if (!file) continue;
        entries.push_back({*file, info.filePath(), info.size(), info.lastModified()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.file.seq != b.file.seq ? a.file.seq < b.file.seq
                                        : !a.file.snapshot && b.file.snapshot;
    });
    return entries;
}

std::vector<DeviceFolder> listDevices(const QString& syncFolder, const QString& except) {
    std::vector<DeviceFolder> devices;
    const QStringList names =
        QDir(syncFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const std::optional<QString> device = deviceOfFolder(name);
        if (!device || *device == except) continue;
        devices.push_back({*device, QDir(syncFolder).filePath(name)});
    }
    return devices;
}

QByteArray encodeFile(const QString& device, const FileName& file,
                      const std::vector<QByteArray>& lines) {
    QJsonObject header;
    header.insert(QLatin1String("quillet"), QLatin1String("changes"));
    header.insert(QLatin1String("format"), format);
    header.insert(QLatin1String("kind"),
                  file.snapshot ? QLatin1String("snapshot") : QLatin1String("changes"));
    header.insert(QLatin1String("device"), device);
    header.insert(QLatin1String("seq"), file.seq);
    header.insert(QLatin1String("count"), qint64(lines.size()));
    QByteArray bytes = QJsonDocument(header).toJson(QJsonDocument::Compact);
    bytes += '\n';
    qsizetype size = bytes.size() + 32;
    for (const QByteArray& line : lines)
        size += line.size() + 1;
    bytes.reserve(size);
    for (const QByteArray& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    bytes += "{\"end\":" + QByteArray::number(qint64(lines.size())) + "}\n";
    return bytes;
}

ReadResult readFile(const QString& path, const QString& device, const FileName& file,
                    ChangeFile& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return ReadResult::unreadable;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return ReadResult::unreadable;
    out.versions.clear();
    if (!bytes.endsWith('\n')) return ReadResult::invalid;
    qsizetype at = bytes.indexOf('\n');
    if (at < 0) return ReadResult::invalid;
    QJsonParseError error;
    const QJsonDocument headerDocument = QJsonDocument::fromJson(bytes.left(at), &error);
    if (error.error != QJsonParseError::NoError || !headerDocument.isObject())
        return ReadResult::invalid;
    const QJsonObject header = headerDocument.object();
    const qint64 count = header.value(QLatin1String("count")).toInteger(-1);
    if (header.value(QLatin1String("quillet")).toString() != QLatin1String("changes") ||
        header.value(QLatin1String("format")).toInt() != format ||
        header.value(QLatin1String("device")).toString() != device ||
        header.value(QLatin1String("seq")).toInteger() != file.seq ||
        header.value(QLatin1String("kind")).toString() !=
            (file.snapshot ? QLatin1String("snapshot") : QLatin1String("changes")) ||
        count < 0)
        return ReadResult::invalid;
    out.versions.reserve(size_t(std::min<qint64>(count, 1 << 20)));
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
    if (last != "{\"end\":" + QByteArray::number(count) + "}\n") return ReadResult::invalid;
    return ReadResult::ok;
}

void writeWhole(const QString& folder, const QString& name, const QByteArray& bytes) {
    if (!QDir().mkpath(folder))
        throw StoreError(QStringLiteral("Can't make the folder %1.").arg(folder));
    const QString target = QDir(folder).filePath(name);
    if (!linkWhole(folder, target, bytes)) {
        const QString temporary = QDir(folder).filePath(
            QLatin1String(leftoverPrefix) +
            QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".tmp"));
        const QByteArray encoded = QFile::encodeName(temporary);
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            throw StoreError(QStringLiteral("Can't write %1: %2").arg(temporary, errnoText()));
        QString failure = writeAndFlush(fd, bytes);
        ::close(fd);
        if (failure.isEmpty() &&
            ::rename(encoded.constData(), QFile::encodeName(target).constData()) != 0)
            failure = errnoText();
        if (!failure.isEmpty()) {
            ::unlink(encoded.constData());
            throw StoreError(QStringLiteral("Can't write %1: %2").arg(target, failure));
        }
    }
    flush(folder); // the new name itself reaches the disk
}

void removeLeftovers(const QString& folder) {
    const QStringList names = QDir(folder).entryList(
        {QLatin1String(leftoverPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        QFile::remove(QDir(folder).filePath(name));
}

std::optional<QString> setAside(const QString& path, const QDateTime& now) {
    const QString target = path + QStringLiteral(".damaged-") +
                           now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        return std::nullopt;
    return target;
}

} // namespace quillet::mirror_folder
