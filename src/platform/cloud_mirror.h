#pragma once
#include "platform/folder_watch.h"
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

namespace quillet {

class Database;
class MirrorReceiver;
class MirrorSender;
class ModelContext;
class Record;
struct SaveSummary;

// Keeps one local store in step with the other devices that share a sync folder (see
// mirror_folder.h for its layout).
//
// Every record has a name from its identity, the same on all devices, kept with what this
// store last sent or took in of it (each field with its last change) in the local tables
// Z_MIRRORRECORD and Z_MIRRORSTATE (see mirror_ledger.h). After each save of the context the
// records it wrote and deleted are marked and, while nothing else is being sent, written into
// this device's folder at once, on the sender's thread (see MirrorSender), which also waits
// for the disk. Rows written by another program (a system action, or this store while
// mirroring was off) are found there from the store's record of changes, and by comparing
// every row when the mirror starts and now and then; that thread sends large amounts (a first
// upload) as a snapshot, so the window stays responsive, and an upload cut short goes on at
// the next start. What other devices wrote is read from their folders from the start and
// whenever the folder changes, on the receiver's thread (see MirrorReceiver), merged into the
// local store field by field through a connection of its own and then, a slice at a time as
// the event loop turns, into the live context, which then reports `changed`: the window never
// waits for it. The folder is heard through the system's file-change notification; where that
// can't hear other computers' changes (a network file system) it is looked at every second
// instead, and while it is out of reach every few seconds; otherwise nothing wakes while
// nothing changes, but for a check-up every few minutes. A file that can't be read yet (a sync
// tool still copying it) is tried again when it changes; one that never can (not a plain file,
// larger than any store writes) is told once (`damagedFileSkipped`). A damaged file of this
// device's own is set aside and written afresh from the store (`recoveredFromDamage`).
//
// The sync folder is never made here: one that is missing (an unmounted drive, a link that
// points nowhere) is out of reach like one that can't be read or written, or one where this
// device's folder is not a folder of its own (a link). Changes made then stay marked and go
// out once it is back; `statusChanged` tells when that starts and ends. Failures go to the
// logging category "quillet.mirror"; while the folder is out of reach, the reason is logged
// when that starts and again at most once per interval. Everything but the sender's and the
// receiver's work runs on the thread of the context; nothing here throws.
class CloudMirror : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Online,   // the sync folder was reached at the last look
        Offline,  // out of reach (see obstacle()); changes wait
        Unusable, // kept for callers; the folder layout has no state that stops sync
        Disabled, // the local store could not be prepared for mirroring
    };

    // `db` is the context's own connection, `storePath` the store file. Starts the first
    // exchange, which goes on while the window shows.
    CloudMirror(ModelContext& context, Database& db, const QString& storePath,
                const QString& folder, QObject* parent = nullptr);
    ~CloudMirror() override;

    // Sends what is waiting and looks for what other devices sent, now (taken in on the
    // receiver's thread).
    void syncNow();

    // Why the sync folder can't be used.
    enum class Obstacle {
        none,
        missing,         // not there, or not a folder (a link that points nowhere)
        unreadable,      // its entries can't be listed
        unwritable,      // nothing can be written in it, or in this device's folder there
        ownFolderNotOwn, // this device's folder there is a link, or not a folder
    };

    Status status() const { return status_; }
    // Why the mirror is offline; none while online, and while the store can't be mirrored.
    Obstacle obstacle() const { return obstacle_; }
    // Why the mirror is offline, for the log; empty while online.
    const QString& problem() const { return problem_; }
    const QString& folder() const { return folder_; }
    // This store's device id, and the folder it writes in.
    const QString& device() const { return device_; }
    QString deviceFolder() const;
    // How long a reason for not syncing that has been logged goes unrepeated (default a minute).
    void setProblemLogInterval(int ms) { problemLogInterval_ = ms; }
    // The record's name in the mirror, the same on every device; empty while the mirror does
    // not know the record (not saved yet, or written by another program since the last look).
    // The context hands it out as its shared names while this mirror runs.
    QString nameOf(const Record& record) const;
    // Whether the mirror's thread still compares or sends (the first upload, say); while it
    // does, the window goes on as usual.
    bool isSending() const;
    // Whether the receiver's thread still takes in what other devices sent (or the window has
    // yet to show it); meanwhile the window goes on as usual.
    bool isTakingIn() const;
    // How many rows the mirror's thread handles in one slice (see MirrorSender).
    void setSliceSize(int rows);
    // After how many change files this device replaces its files by one snapshot.
    void setSnapshotEvery(int files);
    // The least time between two of this device's change files (see MirrorSender).
    void setFileGap(int ms);
    // Whether the system's file-change notification hears other computers' changes in a
    // folder (see FolderWatch::hearsOthers, the default); where it doesn't, the folder is
    // looked at every second.
    void setNotificationTrust(std::function<bool(const QString& folder)> hears);
    // Whether the folder is looked at on a timer every second, for want of notification.
    bool looksEverySecond() const;

signals:
    // status() or obstacle() changed.
    void statusChanged();
    // A damaged file in the sync folder (this device's own, or an earlier build's mirror) was
    // set aside and what it held is written afresh from the store: once per recovery.
    void recoveredFromDamage();
    // A file in another computer's folder is not read, and won't be while it stays as it is:
    // not a plain file (a link, a pipe), larger than any store writes, or claiming another
    // writer. Once per file; `problem` says which.
    void damagedFileSkipped(const QString& path, const QString& problem);

private:
    void handleSaved(const SaveSummary& summary);
    void look();
    void saveContext();
    void refreshContext();
    // Whether the sync folder can be used (it is never made here); notes the status.
    bool reachFolder();
    void noteStatus(Obstacle obstacle);
    // Watches the sync folder and the device folders in it, and sets when to look next.
    void watch();
    // Takes into the context what the receiver merged into the store.
    void takeInReceived();
    void schedule();
    // Another program's commit to the store (a system action) is sent without waiting for a
    // look.
    void storeChanged();
    // Takes in an earlier build's mirror file once; returns whether record rows changed.
    bool takeInLegacy();
    void recovered();
    // Why this computer's own folder can't be written (a link or a file in its place), or empty.
    QString ownFolderProblem() const;

    ModelContext& context_;
    Database& db_; // the context's connection: bookkeeping written after its saves
    std::unique_ptr<Database> importer_;       // imports, seen by the context as another connection
    std::unique_ptr<MirrorSender> sender_;     // compares and sends on a thread of its own
    std::unique_ptr<MirrorReceiver> receiver_; // takes in on a thread of its own
    static constexpr int finalSlice = 500;
    QString folder_;
    QString device_;
    bool legacyDone_ = false; // the old mirror file was taken in (or left alone): never read
    Status status_ = Status::Disabled;
    Obstacle obstacle_ = Obstacle::none;
    QString problem_;
    QElapsedTimer problemLogged_;
    static constexpr int defaultProblemLogIntervalMs = 60 * 1000;
    int problemLogInterval_ = defaultProblemLogIntervalMs;
    // The context's view of other connections' commits at the last look; a full comparison
    // also runs every scanEveryMs, in case a change escaped the store's record of changes.
    qint64 localVersion_ = -1;
    QElapsedTimer sinceScan_;
    static constexpr int scanEveryMs = 10 * 60 * 1000;
    bool busy_ = false;
    bool started_ = false; // the constructor's first look is over
    FolderWatch folderWatch_;
    std::function<bool(const QString&)> hears_ = &FolderWatch::hearsOthers;
    bool heard_ = false; // the folder's changes are heard through notification
    // How often the folder is looked at: without notification, while out of reach (a drive
    // being mounted raises no notice), and for a check-up (a full comparison, files that
    // failed) while all is well.
    static constexpr int unheardLookMs = 1000;
    static constexpr int outOfReachLookMs = 10 * 1000;
    static constexpr int checkUpMs = 5 * 60 * 1000;
    QTimer poll_;
    QTimer soon_;
};

} // namespace quillet
