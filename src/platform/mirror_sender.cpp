#include "platform/mirror_sender.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "platform/mirror_ledger.h"
#include "platform/mirror_store.h"
#include <QDateTime>
#include <QElapsedTimer>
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

// Leaves the store's write lock free for a while after holding it since `held` began.
void giveWay(const QElapsedTimer& held) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::max(minPauseMs, held.elapsed() + 1)));
}
} // namespace

SentSlice sendSlice(Database& db, Database& importer, MirrorStore& mirror, const QString& device,
                    qint64 after, int limit) {
    SentSlice slice;
    MarkedChanges marked;
    {
        ReadTransaction snapshot(db); // the marks and their rows as of one moment
        Ledger ledger(db);
        const std::vector<Mark> marks = ledger.pending(after, limit);
        if (marks.empty()) return slice;
        slice.found = true;
        slice.last = marks.back().id;
        marked = changesOf(db, marks);
    }
    auto& [changes, versions] = marked;
    if (changes.empty()) return slice;
    const MirrorStore::WriteResult result = mirror.write(changes);
    slice.progress = true;
    {
        slice.held.start();
        Transaction transaction(db);
        Ledger ledger(db);
        for (const QString& name : result.written)
            ledger.sent(name, versions[name]);
        for (const MirrorChange& change : result.later)
            ledger.sent(change.name, versions[change.name]);
        // Nobody else wrote between what this store had taken in and this write: what it
        // wrote counts as taken in too.
        if (result.before == readSeen(db) && result.later.empty()) writeSeen(db, result.after);
        transaction.commit();
    }
    if (!result.later.empty()) {
        Transaction transaction(importer);
        Ledger ledger(importer);
        bool wrote = false;
        for (const MirrorChange& change : result.later)
            wrote = applyChange(importer, ledger, change, device, slice.records) || wrote;
        if (wrote) transaction.commit();
    }
    return slice;
}

MirrorSender::MirrorSender(const QString& storePath, const QString& folder, const QString& device,
                           Hooks hooks)
    : storePath_(storePath), folder_(folder), device_(device), hooks_(std::move(hooks)) {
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
    ask([everything](Work& work) {
        (everything ? work.compareAll : work.compareRecent) = true;
        work.send = true;
    });
}

void MirrorSender::offerAll() {
    ask([](Work& work) {
        work.offer = true;
        work.send = true;
    });
}

void MirrorSender::send() {
    ask([](Work& work) { work.send = true; });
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
            if (work.compareAll || work.compareRecent) doCompare(*db, work.compareAll);
            if (work.offer) doOffer(*db);
            if (work.send) doSend(*db);
        } catch (const StoreError& error) {
            qCWarning(mirrorLog, "Mirror: sending changes failed; they wait: %s", error.what());
        }
    }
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
        if (marked) transaction.commit();
        giveWay(held);
    }
    comparedFrom_ = began;
}

void MirrorSender::doOffer(Database& db) {
    qint64 after = 0;
    while (!stopping_) {
        QElapsedTimer held;
        held.start();
        Transaction transaction(db);
        const std::optional<qint64> last = Ledger(db).offerAfter(after, sliceSize_);
        if (!last) return;
        transaction.commit();
        giveWay(held);
        after = *last;
    }
}

void MirrorSender::doSend(Database& db) {
    qint64 after = 0;
    bool progress = false; // in this pass over what waits
    while (!stopping_) {
        // Opened afresh for each slice: another copy may have been put in its place. The
        // window's thread alone makes a missing folder.
        MirrorStore mirror(folder_, MirrorStore::Folder::mustExist);
        // Out of reach or unusable: the window's next look says why, and asks again.
        if (mirror.status() != MirrorStore::Status::Ready) return;
        const SentSlice slice = sendSlice(db, db, mirror, device_, after, sliceSize_);
        if (slice.progress) giveWay(slice.held);
        if (slice.records && hooks_.recordsChanged) hooks_.recordsChanged();
        progress = progress || slice.progress;
        if (slice.found) {
            after = slice.last;
            continue;
        }
        // The end: versions marked meanwhile lie behind; another pass takes them, unless this
        // one could send nothing.
        if (!progress || after == 0) return;
        after = 0;
        progress = false;
    }
}

} // namespace quillet
