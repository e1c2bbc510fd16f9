#pragma once
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace quillet {

class Database;

// The mirror's work that can take long, on a thread of its own with its own connection to the
// store: finding rows that changed without the ledger knowing (see markRow), writing every
// version that waits into this device's folder (see mirror_folder.h), a snapshot now and then,
// and looking after the files there. It works in slices, each its own short transaction, so
// the window's connection never waits long for the store, and what a slice did stays done: a
// sending stopped halfway (the program quits) is taken up where it stopped at the next start,
// since what waits is marked in the store. A version changed while it is being sent waits for
// the next slice. Failures are logged (category "quillet.mirror") and leave the work marked for
// the next attempt.

// What one slice of sending did.
struct SentSlice {
    bool found = false;    // versions waited there
    bool progress = false; // some were written
    qint64 last = 0;       // the last ledger row of the slice
    QElapsedTimer held;    // since the store's write lock was taken for the slice
};
// Writes up to `limit` versions that wait, from the ledger row after `after` on, through `db`
// as one change file into `deviceFolder`. Throws StoreError.
SentSlice sendSlice(Database& db, const QString& deviceFolder, const QString& device, qint64 after,
                    int limit);

class MirrorSender {
public:
    // Called on the sender's thread.
    struct Hooks {
        // A damaged file of this device's was set aside and a fresh snapshot written.
        std::function<void(const QString& setAsideAs)> recovered;
    };
    MirrorSender(const QString& storePath, const QString& deviceFolder, const QString& device,
                 Hooks hooks);
    // Stops at the end of the slice under way; what is left stays marked.
    ~MirrorSender();
    MirrorSender(const MirrorSender&) = delete;
    MirrorSender& operator=(const MirrorSender&) = delete;

    // Compares every row with the ledger (`everything`), or only those the store recorded as
    // changed lately, then sends what waits.
    void compare(bool everything);
    // Sends what waits.
    void send();
    // Looks at this device's files: one found damaged is set aside and one gone missing is
    // made good, each by a fresh snapshot; a device with nothing there yet writes its first.
    void checkOwn();
    // Whether nothing is asked for or under way.
    bool idle() const;
    // How many rows one slice handles at most (200 unless set).
    void setSliceSize(int rows) { sliceSize_ = rows; }
    // After how many change files a snapshot replaces them (100 unless set).
    void setSnapshotEvery(int files) { snapshotEvery_ = files; }
    // How long at least lies between two change files (1000 ms unless set): saves that come
    // faster go out together in the next. A sync tool watching the folder then meets a few new
    // files rather than a stream of them, which it would hold back (for up to a minute) as a
    // folder that keeps changing.
    void setFileGap(int ms) { fileGapMs_ = ms; }

private:
    struct Work {
        bool compareAll = false;
        bool compareRecent = false;
        bool send = false;
        bool check = false;
        bool any() const { return compareAll || compareRecent || send || check; }
    };
    void run();
    // Whether this device's folder can be written: the sync folder is there, and the device's
    // folder in it is none or a folder (not a link).
    bool canWrite() const;
    void doCompare(Database& db, bool everything);
    // Whether any version waits to be sent.
    static bool anyWaiting(Database& db);
    // Waits until the least gap since the last file has passed; false when stopping.
    bool waitForGap();
    void doSend(Database& db);
    void doCheck(Database& db);
    // Writes everything the ledger knows as one snapshot, under a new seq when `fresh` (so
    // every reader takes it in), else under the last one (it then only replaces the files
    // before it), and deletes this device's files it covers.
    void writeSnapshot(Database& db, bool fresh);
    // Notes the file `name` of this device's folder as known whole.
    void noteWritten(const QString& name);
    void ask(const std::function<void(Work&)>& add);

    QString storePath_;
    QString folder_; // this device's own
    QString device_;
    Hooks hooks_;
    std::atomic<int> sliceSize_ = 200;
    std::atomic<int> snapshotEvery_ = 100;
    std::atomic<int> fileGapMs_ = 1000;
    QElapsedTimer lastFile_; // since this thread last wrote a file
    // When the last comparison began (ms since 1970 UTC): the next one that looks only at
    // recent changes starts from a little before it.
    qint64 comparedFrom_ = 0;
    // Files of this device's known whole (written here or checked), by name: size and time.
    std::map<QString, std::pair<qint64, QDateTime>> known_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Work work_;         // asked for and not begun
    bool busy_ = false; // a piece of work is under way
    bool stop_ = false;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

} // namespace quillet
