#include "platform/mirror_receiver.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "platform/mirror_folder.h"
#include "platform/mirror_ledger.h"
#include "platform/mirror_version.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <chrono>
#include <optional>
#include <set>

namespace quillet {

Q_DECLARE_LOGGING_CATEGORY(mirrorLog)

namespace {

// How long one slice holds the store's write lock at most, give or take a version, and how long
// the lock is left free after it at least: longer than the hold, so a save of the window that
// finds it taken (and tries again 1, 3, 8 and 18 ms later) gets in within a frame.
constexpr qint64 writeLockBudgetMs = 8;
constexpr qint64 minPauseMs = 3;
// A file that failed to read is tried again after this long even when it looks unchanged.
constexpr qint64 retryUnchangedMs = 10 * 1000;
// Until the window first says how many it takes at once.
constexpr size_t firstAllowance = 64;

// Which files of another device this store has taken in: every seq up to `upTo`, and those in
// `extra` beyond it (files may arrive in any order, or be replaced by a snapshot first).
struct PeerProgress {
    qint64 upTo = 0;
    std::set<qint64> extra;

    bool covers(qint64 seq) const { return seq <= upTo || extra.count(seq) > 0; }
    void add(const mirror_folder::FileName& file) {
        if (file.snapshot)
            upTo = std::max(upTo, file.seq);
        else
            extra.insert(file.seq);
        while (extra.count(upTo + 1))
            ++upTo;
        extra.erase(extra.begin(), extra.upper_bound(upTo));
    }
};

QString progressKey(const QString& device) {
    return QStringLiteral("peer.") + device;
}

PeerProgress readProgress(Database& db, const QString& device) {
    PeerProgress progress;
    const std::optional<QString> stored = readState(db, progressKey(device));
    if (!stored) return progress;
    const QJsonObject object = QJsonDocument::fromJson(stored->toUtf8()).object();
    progress.upTo = object.value(QLatin1String("upTo")).toInteger();
    for (const QJsonValue& seq : object.value(QLatin1String("extra")).toArray())
        progress.extra.insert(seq.toInteger());
    return progress;
}

void writeProgress(Database& db, const QString& device, const PeerProgress& progress) {
    QJsonArray extra;
    for (const qint64 seq : progress.extra)
        extra.append(seq);
    const QJsonObject object{{QLatin1String("upTo"), progress.upTo},
                             {QLatin1String("extra"), extra}};
    writeState(db, progressKey(device),
               QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

} // namespace

MirrorReceiver::MirrorReceiver(const QString& storePath, const QString& syncFolder,
                               const QString& device, Hooks hooks)
    : storePath_(storePath), folder_(syncFolder), device_(device), hooks_(std::move(hooks)),
      allowed_(firstAllowance) {
    thread_ = std::thread([this] { run(); });
}

MirrorReceiver::~MirrorReceiver() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MirrorReceiver::look() {
    {
        std::lock_guard lock(mutex_);
        asked_ = true;
    }
    wake_.notify_all();
}

size_t MirrorReceiver::unseen() const {
    std::lock_guard lock(mutex_);
    return unseen_;
}

bool MirrorReceiver::refreshed(size_t seen, size_t rows) {
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        unseen_ -= std::min(seen, unseen_);
        allowed_ = std::max<size_t>(rows, 1);
        more = unseen_ > 0; // committed while the window took in the rest
        told_ = more;
    }
    wake_.notify_all();
    return more;
}

bool MirrorReceiver::idle() const {
    std::lock_guard lock(mutex_);
    return !busy_ && !asked_;
}

bool MirrorReceiver::waitForRoom() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stop_ || unseen_ < allowed_; });
    return !stop_;
}

void MirrorReceiver::run() {
    std::unique_ptr<Database> db;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            wake_.wait(lock, [this] { return stop_ || asked_; });
            if (stop_) return;
            asked_ = false;
            busy_ = true;
        }
        try {
            if (!db) {
                db = std::make_unique<Database>(storePath_, Database::Mode::ReadWrite);
                // A slice needn't wait for the disk at its commit, only the window's saves do:
                // should the computer lose power first, the store is still whole, and what the
                // slice took in is taken in again, since which files were taken in is written
                // in the same transaction.
                db->exec("PRAGMA synchronous=NORMAL");
            }
            lookOnce(*db);
        } catch (const StoreError& error) {
            qCWarning(mirrorLog,
                      "Mirror: taking in other devices' changes failed; tried again "
                      "later: %s",
                      error.what());
        }
    }
}

void MirrorReceiver::lookOnce(Database& db) {
    const mirror_folder::Folder sync = mirror_folder::openSyncFolder(folder_);
    if (!sync.isOpen()) return;
    for (const mirror_folder::DeviceFolder& peer : mirror_folder::listDevices(sync, device_)) {
        const mirror_folder::Folder folder =
            mirror_folder::openDeviceFolder(sync, peer.name, false);
        if (!folder.isOpen()) continue; // gone meanwhile, or a link now
        PeerProgress progress = readProgress(db, peer.device);
        const std::vector<mirror_folder::Entry> files = mirror_folder::listFiles(folder);
        // The latest snapshot that covers more than this store has, then the files after it.
        std::vector<const mirror_folder::Entry*> plan;
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            if (it->file.snapshot && it->file.seq > progress.upTo) {
                plan.push_back(&*it);
                break;
            }
        const qint64 from = plan.empty() ? progress.upTo : plan.front()->file.seq;
        for (const mirror_folder::Entry& entry : files)
            if (!entry.file.snapshot && entry.file.seq > from && !progress.covers(entry.file.seq))
                plan.push_back(&entry);
        for (const mirror_folder::Entry* entry : plan) {
            if (stopping_) return;
            const auto failed = failed_.find(entry->path);
            if (failed != failed_.end() && failed->second.size == entry->size &&
                failed->second.modified == entry->modified &&
                (failed->second.refused || !failed->second.since.hasExpired(retryUnchangedMs)))
                continue;
            mirror_folder::ChangeFile contents;
            QString problem;
            const mirror_folder::ReadResult read = mirror_folder::readFile(
                folder, entry->name, peer.device, entry->file, contents, &problem);
            if (read != mirror_folder::ReadResult::ok) {
                // Still being copied, most likely: tried again when it changes, or later. One
                // refused is taken as read while it stays as it is, and told once.
                Failed& note = failed_[entry->path];
                const bool told =
                    note.refused && note.size == entry->size && note.modified == entry->modified;
                note.size = entry->size;
                note.modified = entry->modified;
                note.since.start();
                note.refused = read == mirror_folder::ReadResult::refused;
                if (note.refused && !told) {
                    qCWarning(mirrorLog, "Mirror: %s is not read: %s.", qPrintable(entry->path),
                              qPrintable(problem));
                    if (hooks_.refused) hooks_.refused(entry->path, problem);
                }
                continue;
            }
            failed_.erase(entry->path);
            const qint64 latest = QDateTime::currentMSecsSinceEpoch() + stampLeadMs;
            qint64 ahead = 0;
            for (size_t next = 0; next < contents.versions.size() || next == 0;) {
                if (!waitForRoom()) return; // the rest at the next start
                size_t room = 0;
                {
                    std::lock_guard lock(mutex_);
                    room = allowed_ - unseen_;
                }
                QElapsedTimer held;
                held.start();
                Transaction transaction(db);
                Ledger ledger(db);
                bool records = false;
                size_t applied = 0;
                const size_t end = std::min(contents.versions.size(), next + room);
                for (; next < end && !held.hasExpired(writeLockBudgetMs); ++next, ++applied) {
                    const RecordVersion& version = contents.versions[next];
                    if (!stampedBy(version, latest)) ++ahead; // applyVersion leaves it out
                    applyVersion(db, ledger, version, device_, records);
                }
                const bool whole = next >= contents.versions.size();
                if (whole) {
                    progress.add(entry->file);
                    writeProgress(db, peer.device, progress);
                }
                transaction.commit();
                if (records) {
                    bool tell = false;
                    {
                        std::lock_guard lock(mutex_);
                        unseen_ += applied;
                        tell = !told_;
                        told_ = true;
                    }
                    if (tell && hooks_.taken) hooks_.taken();
                }
                if (whole) break;
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::max(minPauseMs, held.elapsed() + 1)));
                if (stopping_) return;
            }
            if (ahead > 0)
                qCWarning(mirrorLog,
                          "Mirror: left out %lld changes of %s stamped more than a day ahead of "
                          "this computer's clock.",
                          ahead, qPrintable(entry->path));
        }
    }
}

} // namespace quillet
