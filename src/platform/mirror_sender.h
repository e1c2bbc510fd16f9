#pragma once
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quillet {

class Database;
class MirrorStore;

// The mirror's work that can take long, on a thread of its own with its own connection to the
// store: finding rows that changed without the ledger knowing (see markRow) and sending every
// version that waits to the mirror. It works in slices, each its own short transaction, so the
// window's connection never waits long for the store, and what a slice did stays done: a
// sending stopped halfway (the program quits) is taken up where it stopped at the next start,
// since what waits is marked in the store. A version changed while it is being sent waits for
// the next slice. Failures are logged (category "quillet.mirror") and leave the work marked for
// the next attempt.
class MirrorSender;

// What one slice of sending did.
struct SentSlice {
    bool found = false;    // versions waited there
    bool progress = false; // the mirror or the ledger took some of them
    bool records = false;  // record rows changed (later versions the mirror sent back)
    qint64 last = 0;       // the last ledger row of the slice
    QElapsedTimer held;    // since the store's write lock was taken for the slice
};
// Sends up to `limit` versions that wait, from the ledger row after `after` on, through `db`
// to `mirror`, and takes in the later versions the mirror holds of those it refuses through
// `importer` (which may be `db`). Both connections belong to the caller's thread. Throws
// StoreError.
SentSlice sendSlice(Database& db, Database& importer, MirrorStore& mirror, const QString& device,
                    qint64 after, int limit);

class MirrorSender {
public:
    // `recordsChanged` is called on the sender's thread after it wrote record rows (later
    // versions the mirror sent back).
    struct Hooks {
        std::function<void()> recordsChanged;
    };
    MirrorSender(const QString& storePath, const QString& folder, const QString& device,
                 Hooks hooks);
    // Stops at the end of the slice under way; what is left stays marked.
    ~MirrorSender();
    MirrorSender(const MirrorSender&) = delete;
    MirrorSender& operator=(const MirrorSender&) = delete;

    // Compares every row with the ledger (`everything`), or only those the store recorded as
    // changed lately, then sends.
    void compare(bool everything);
    // Marks every record the ledger knows to be sent again (a mirror that lost them), then
    // sends.
    void offerAll();
    // Sends what waits.
    void send();
    // Whether nothing is asked for or under way.
    bool idle() const;
    // How many rows one slice handles at most (200 unless set).
    void setSliceSize(int rows) { sliceSize_ = rows; }

private:
    struct Work {
        bool compareAll = false;
        bool compareRecent = false;
        bool offer = false;
        bool send = false;
        bool any() const { return compareAll || compareRecent || offer || send; }
    };
    void run();
    void doCompare(Database& db, bool everything);
    void doOffer(Database& db);
    void doSend(Database& db);
    void ask(const std::function<void(Work&)>& add);

    QString storePath_;
    QString folder_;
    QString device_;
    Hooks hooks_;
    std::atomic<int> sliceSize_ = 200;
    // When the last comparison began (ms since 1970 UTC): the next one that looks only at
    // recent changes starts from a little before it.
    qint64 comparedFrom_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Work work_;         // asked for and not begun
    bool busy_ = false; // a piece of work is under way
    bool stop_ = false;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

} // namespace quillet
