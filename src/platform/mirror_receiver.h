#pragma once
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace quillet {

class Database;

// Takes in what other devices wrote into their folders of the sync folder (see mirror_folder.h),
// on a thread of its own with its own connection to the store, so the window's thread neither
// reads nor parses a file nor waits for the store while a large one comes in. Each look goes
// over every other device's folder: the latest snapshot that covers more than the store has,
// then the files after it (which files of a device the store took in is kept under
// `peer.<id>` in Z_MIRRORSTATE). The versions of a file are merged into the store in slices,
// each its own short transaction, so the window's saves never wait long for the store; after a
// slice that changed record rows the window is told (`taken`), and no more record rows change
// until it has taken them in (`refreshed`): the window never has more to merge at once than it
// allows. A file that can't be read yet (a sync tool still copying it) is tried again when it
// changes, or after a while; one refused (not a plain file, larger than any store writes, or
// claiming another writer) is not tried again while it stays as it is, and is told once
// (`refused`). Failures are logged (category "quillet.mirror") and tried again at a later look.
class MirrorReceiver {
public:
    // Called on the receiver's thread.
    struct Hooks {
        // Record rows of the store changed: the window is to take them in, then call refreshed()
        // (from any thread).
        std::function<void()> taken;
        // A file of another device is not read, and why.
        std::function<void(const QString& path, const QString& problem)> refused;
    };
    MirrorReceiver(const QString& storePath, const QString& syncFolder, const QString& device,
                   Hooks hooks);
    // Stops at the end of the slice under way; what is left is taken in at a later look.
    ~MirrorReceiver();
    MirrorReceiver(const MirrorReceiver&) = delete;
    MirrorReceiver& operator=(const MirrorReceiver&) = delete;

    // Looks at the other devices' folders (once more after the look under way, if any).
    void look();
    // How many record rows changed that the window has not taken in; read before taking them
    // in, and passed to refreshed() after.
    size_t unseen() const;
    // The window took in the `seen` rows (and perhaps more); up to `rows` may change before it
    // takes them in again. Returns whether rows changed meanwhile that it is still to take in.
    bool refreshed(size_t seen, size_t rows);
    // Whether no look is asked for or under way.
    bool idle() const;

private:
    void run();
    void lookOnce(Database& db);
    // Waits until the window has room for more changed rows; false when stopping.
    bool waitForRoom();

    QString storePath_;
    QString folder_; // the sync folder
    QString device_; // this device's, whose folder is not read
    Hooks hooks_;
    // Files of other devices that could not be read: their size and time then, and when.
    struct Failed {
        qint64 size = 0;
        QDateTime modified;
        QElapsedTimer since;
        bool refused = false; // not tried again until it changes
    };
    std::map<QString, Failed> failed_; // by path; the receiver's thread only

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false;
    bool busy_ = false;
    bool stop_ = false;
    std::atomic<bool> stopping_ = false;
    // Record rows changed since the window last took them in, and how many it allows.
    size_t unseen_ = 0;
    size_t allowed_ = 0;
    bool told_ = false; // the window was told of the unseen rows and has not answered yet
    std::thread thread_;
};

} // namespace quillet
