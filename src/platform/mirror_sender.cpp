#include "platform/mirror_sender.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "platform/mirror_folder.h"
#include "platform/mirror_ledger.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <chrono>
#include <thread>

namespace quillet {

Q_DECLARE_LOGGING_CATEGORY(mirrorLog)

namespace {
// A comparison of recent changes looks this far back before the last one began: a commit
// lands some time after its rows were stamped, and clocks step.
constexpr qint64 lateCommitMarginMs = 5 * 1000;
// How long one slice holds the store's write lock at most, give or take a row, and how long
// the lock is left free after it at least. A writer that finds the lock taken (the window
// saving) sleeps and tries again 1, 3 and 8 ms later: a pause longer than the hold, and than
// 3 ms, lets it in by one of those, however the two meet.
constexpr qint64 writeLockBudgetMs = 2;
constexpr qint64 minPauseMs = 3;
// More versions than this waiting at once (a first upload) go out as one snapshot.
constexpr qint64 snapshotAbove = 2000;
// How many marks a snapshot reads or clears at a time.
constexpr int snapshotSlice = 2000;

// Leaves the store's write lock free for a while after holding it since `held` began.
void giveWay(const QElapsedTimer& held) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::max(minPauseMs, held.elapsed() + 1)));
}

const QString ownSeqKey = QStringLiteral("ownSeq");

qint64 lastOwnSeq(Database& db) {
    const std::optional<QString> stored = readState(db, ownSeqKey);
    return stored ? stored->toLongLong() : 0;
}

// The next seq of this device: after the last it noted and after any file of its there (one
// written just before the program stopped, say), so no name is ever used twice.
qint64 nextSeq(Database& db, const mirror_folder::Folder& folder) {
    qint64 last = lastOwnSeq(db);
    for (const mirror_folder::Entry& entry : mirror_folder::listFiles(folder))
        last = std::max(last, entry.file.seq);
    return last + 1;
}

} // namespace

SentSlice sendSlice(Database& db, const QString& deviceFolder, const QString& device, qint64 after,
                    int limit) {
    SentSlice slice;
    std::vector<Mark> marks;
    {
        ReadTransaction snapshot(db);
        marks = Ledger(db).pending(after, limit);
    }
    if (marks.empty()) return slice;
    slice.found = true;
    slice.last = marks.back().id;
    std::vector<QByteArray> lines;
    lines.reserve(marks.size());
    for (const Mark& mark : marks)
        lines.push_back(encodeVersion(mark.state));
    QString error;
    const mirror_folder::Folder own = mirror_folder::openDeviceFolder(deviceFolder, true, &error);
    if (!own.isOpen()) throw StoreError(error);
    const mirror_folder::FileName file{nextSeq(db, own), false};
    mirror_folder::writeWhole(own, mirror_folder::fileName(file),
                              mirror_folder::encodeFile(device, file, lines));
    slice.progress = true;
    slice.held.start();
    Transaction transaction(db);
    Ledger ledger(db);
    for (const Mark& mark : marks)
        ledger.sent(mark.name, mark.modified);
    if (file.seq > lastOwnSeq(db)) writeState(db, ownSeqKey, QString::number(file.seq));
    transaction.commit();
    return slice;
}

MirrorSender::MirrorSender(const QString& storePath, const QString& deviceFolder,
                           const QString& device, Hooks hooks)
    : storePath_(storePath), folder_(deviceFolder), device_(device), hooks_(std::move(hooks)) {
    thread_ = std::thread([this] { run(); });
}

MirrorSender::~MirrorSender() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MirrorSender::ask(const std::function<void(Work&)>& add) {
    {
        std::lock_guard lock(mutex_);
        add(work_);
    }
    wake_.notify_all();
}

void MirrorSender::compare(bool everything) {
    ask([everything](Work& work) { (everything ? work.compareAll : work.compareRecent) = true; });
}

void MirrorSender::send() {
    ask([](Work& work) { work.send = true; });
}

void MirrorSender::checkOwn() {
    ask([](Work& work) { work.check = true; });
}

bool MirrorSender::idle() const {
    std::lock_guard lock(mutex_);
    return !busy_ && !work_.any();
}

void MirrorSender::run() {
    std::unique_ptr<Database> db;
    for (;;) {
        Work work;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            wake_.wait(lock, [this] { return stop_ || work_.any(); });
            if (stop_) return;
            work = std::move(work_);
            work_ = Work{};
            busy_ = true;
        }
        try {
            if (!db) db = std::make_unique<Database>(storePath_, Database::Mode::ReadWrite);
            const bool compared = work.compareAll || work.compareRecent;
            if (compared) doCompare(*db, work.compareAll);
            if (work.check) doCheck(*db);
            // With nothing waiting, nothing is sent, and nothing waits for the gap.
            if ((work.send || compared) && anyWaiting(*db) && waitForGap()) doSend(*db);
        } catch (const StoreError& error) {
            qCWarning(mirrorLog, "Mirror: sending changes failed; they wait: %s", error.what());
        }
    }
}

bool MirrorSender::waitForGap() {
    std::unique_lock lock(mutex_);
    const qint64 gap = lastFile_.isValid() ? fileGapMs_ - lastFile_.elapsed() : 0;
    if (gap > 0) wake_.wait_for(lock, std::chrono::milliseconds(gap), [this] { return stop_; });
    return !stop_;
}

bool MirrorSender::anyWaiting(Database& db) {
    ReadTransaction read(db);
    return Ledger(db).anyPending();
}

void MirrorSender::doCompare(Database& db, bool everything) {
    everything = everything || comparedFrom_ == 0; // the first time, every row
    const qint64 began = QDateTime::currentMSecsSinceEpoch();
    const std::vector<RowRef> rows =
        everything ? unsentRows(db) : rowsChangedSince(db, comparedFrom_ - lateCommitMarginMs);
    const size_t slice = size_t(std::max(1, sliceSize_.load()));
    size_t next = 0;
    while (next < rows.size()) {
        if (stopping_) return;
        // The store's write lock is held briefly: the window's saves wait for it.
        QElapsedTimer held;
        held.start();
        Transaction transaction(db);
        Ledger ledger(db);
        bool marked = false;
        const size_t end = std::min(rows.size(), next + slice);
        while (next < end && !held.hasExpired(writeLockBudgetMs)) {
            marked = markRow(db, ledger, *rows[next].entity, rows[next].pk, device_) || marked;
            ++next;
        }
        transaction.commit(); // a row whose version alone moved is noted too
        giveWay(held);
    }
    comparedFrom_ = began;
}

void MirrorSender::noteWritten(const QString& name) {
    for (const mirror_folder::Entry& entry :
         mirror_folder::listFiles(mirror_folder::openDeviceFolder(folder_, false)))
        if (entry.name == name) known_[name] = {entry.size, entry.modified};
}

bool MirrorSender::canWrite() const {
    // Without the sync folder everything waits (it is never made here); so it does while this
    // device's folder there is a link, which is never written through (the mirror's status says
    // why).
    return QFileInfo(QFileInfo(folder_).absolutePath()).isDir() && !QFileInfo(folder_).isSymLink();
}

void MirrorSender::doSend(Database& db) {
    if (!canWrite()) return;
    qint64 waiting = 0;
    {
        ReadTransaction read(db);
        waiting = Ledger(db).pendingCount();
    }
    if (waiting > snapshotAbove) {
        writeSnapshot(db, true);
        return;
    }
    qint64 after = 0;
    bool progress = false; // in this pass over what waits
    while (!stopping_) {
        const SentSlice slice = sendSlice(db, folder_, device_, after, sliceSize_);
        if (slice.progress) {
            lastFile_.start();
            noteWritten(mirror_folder::fileName({lastOwnSeq(db), false}));
            giveWay(slice.held);
        }
        progress = progress || slice.progress;
        if (slice.found) {
            after = slice.last;
            continue;
        }
        // The end: versions marked meanwhile lie behind; another pass takes them, unless this
        // one could send nothing.
        if (!progress || after == 0) break;
        after = 0;
        progress = false;
    }
    qint64 files = 0;
    for (const mirror_folder::Entry& entry :
         mirror_folder::listFiles(mirror_folder::openDeviceFolder(folder_, false)))
        files += entry.file.snapshot ? 0 : 1;
    if (!stopping_ && files > snapshotEvery_) writeSnapshot(db, false);
}

void MirrorSender::doCheck(Database& db) {
    if (!canWrite()) return;
    QString error;
    const mirror_folder::Folder own = mirror_folder::openDeviceFolder(folder_, false, &error);
    // Made by the next file written; something else in its place is never looked into.
    if (!own.isOpen() && QFileInfo::exists(folder_)) throw StoreError(error);
    if (known_.empty()) mirror_folder::removeLeftovers(own);
    QString setAsideAs;
    qint64 highest = 0; // the highest seq that a whole file covers
    for (const mirror_folder::Entry& entry : mirror_folder::listFiles(own)) {
        const QString& name = entry.name;
        const auto known = known_.find(name);
        if (known != known_.end() && known->second.first == entry.size &&
            known->second.second == entry.modified) {
            highest = std::max(highest, entry.file.seq);
            continue;
        }
        mirror_folder::ChangeFile contents;
        QString problem;
        const mirror_folder::ReadResult read =
            mirror_folder::readFile(own, name, device_, entry.file, contents, &problem);
        if (read == mirror_folder::ReadResult::ok) {
            known_[name] = {entry.size, entry.modified};
            highest = std::max(highest, entry.file.seq);
        } else if (read == mirror_folder::ReadResult::invalid ||
                   read == mirror_folder::ReadResult::refused) {
            // A link, a pipe or a file no store writes under its name is damage too.
            known_.erase(name);
            const std::optional<QString> aside =
                mirror_folder::setAside(own, name, QDateTime::currentDateTimeUtc());
            qCWarning(mirrorLog,
                      "Mirror: %s was damaged%s and is set aside as %s; it is written "
                      "again from the store.",
                      qPrintable(entry.path),
                      qPrintable(problem.isEmpty()
                                     ? QString()
                                     : QStringLiteral(" (") + problem + QLatin1Char(')')),
                      qPrintable(aside.value_or(QStringLiteral("-"))));
            if (aside) setAsideAs = *aside;
        }
    }
    const QString publishKey = QString::fromLatin1(publishAllKey);
    const bool asked = readState(db, publishKey).has_value();
    const qint64 ownSeq = lastOwnSeq(db);
    // Damaged, gone (a sync tool or the user removed them), or asked for (a ledger an earlier
    // build kept): everything goes out afresh.
    if (!setAsideAs.isEmpty() || highest < ownSeq || asked) {
        writeSnapshot(db, true);
        if (asked) {
            Transaction transaction(db);
            db.exec("DELETE FROM Z_MIRRORSTATE WHERE ZKEY = 'publishAll'");
            transaction.commit();
        }
        if (!setAsideAs.isEmpty() && hooks_.recovered) hooks_.recovered(setAsideAs);
    }
}

void MirrorSender::writeSnapshot(Database& db, bool fresh) {
    std::vector<QByteArray> lines;
    std::vector<std::pair<QString, qint64>> waiting; // pending marks it holds
    {
        ReadTransaction read(db);
        Ledger ledger(db);
        for (qint64 after = 0;;) {
            const std::vector<Mark> marks = ledger.all(after, snapshotSlice);
            if (marks.empty()) break;
            after = marks.back().id;
            for (const Mark& mark : marks) {
                lines.push_back(encodeVersion(mark.state));
                if (mark.pending) waiting.emplace_back(mark.name, mark.modified);
            }
        }
    }
    QString error;
    const mirror_folder::Folder own = mirror_folder::openDeviceFolder(folder_, true, &error);
    if (!own.isOpen()) throw StoreError(error);
    qint64 seq = nextSeq(db, own);
    if (!fresh && seq > 1) --seq; // under the last seq: readers who have it all skip it
    const mirror_folder::FileName file{seq, true};
    const QString name = mirror_folder::fileName(file);
    mirror_folder::writeWhole(own, name, mirror_folder::encodeFile(device_, file, lines));
    noteWritten(name);
    lastFile_.start();
    for (size_t next = 0; next < waiting.size() || next == 0;) {
        QElapsedTimer held;
        held.start();
        Transaction transaction(db);
        Ledger ledger(db);
        const size_t end = std::min(waiting.size(), next + size_t(snapshotSlice));
        for (; next < end; ++next)
            ledger.sent(waiting[next].first, waiting[next].second);
        if (seq > lastOwnSeq(db)) writeState(db, ownSeqKey, QString::number(seq));
        transaction.commit();
        if (next == 0) break;
        giveWay(held);
    }
    // What the snapshot covers goes: this device's earlier files only.
    for (const mirror_folder::Entry& entry : mirror_folder::listFiles(own)) {
        if (entry.file.seq > seq || (entry.file.snapshot && entry.file.seq == seq)) continue;
        if (mirror_folder::removeFile(own, entry.name)) known_.erase(entry.name);
    }
}

} // namespace quillet
