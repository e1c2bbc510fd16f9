#pragma once
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

namespace quillet {

class Database;
class Ledger;
class MirrorSender;
class MirrorStore;
class ModelContext;
class Record;
struct MirrorChange;
struct SaveSummary;

// Keeps one local store in step with the mirror that several devices share (see MirrorStore).
//
// Every record gets a name, the same on all devices, kept with its version (modification
// time and author) in the local tables Z_MIRRORRECORD and Z_MIRRORSTATE (see mirror_ledger.h).
// After each save of the context the records it wrote and deleted are marked and, while
// nothing else is being sent, written to the mirror at once (the disk gets them a moment
// later, off the window's thread). Rows written by another program (a system action, or this
// store while mirroring was off) are found on the sender's thread (see MirrorSender) from the
// store's record of changes, and by comparing every row when the mirror starts and now and
// then; that thread also sends what is more than a few records (the first upload, changes
// made offline) in slices, so the window stays responsive and an upload cut short goes on at
// the next start. What other devices sent is read on opening and whenever the mirror file
// changes (file watch plus a look every second), written into the local store through a
// connection of its own and merged into the live context, which then reports `changed`.
// Conflicting versions of one record: the later one wins everywhere; deletions travel as
// tombstones. Changes made while the mirror is out of reach stay marked and go out once it is
// back; a mirror that is damaged or of another format is left as it is. Failures go to the
// logging category "quillet.mirror"; while the mirror is out of reach or unusable, the reason
// is logged when that starts and again at most once per interval. Everything but the sender's
// work runs on the thread of the context; nothing here throws.
class CloudMirror : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Online,   // the mirror was reached at the last look
        Offline,  // out of reach (folder missing or unreadable); changes wait
        Unusable, // damaged or of another format; left alone, changes wait
        Disabled, // the local store could not be prepared for mirroring
    };

    // `db` is the context's own connection, `storePath` the store file. Runs the first exchange
    // before returning.
    CloudMirror(ModelContext& context, Database& db, const QString& storePath,
                const QString& folder, QObject* parent = nullptr);
    ~CloudMirror() override;

    // Sends what is waiting and takes in what other devices sent, now.
    void syncNow();

    Status status() const { return status_; }
    // Why the mirror is offline or unusable; empty while online.
    const QString& problem() const { return problem_; }
    const QString& folder() const { return folder_; }
    // How long a reason for not syncing that has been logged goes unrepeated (default a minute).
    void setProblemLogInterval(int ms) { problemLogInterval_ = ms; }
    // The record's name in the mirror, the same on every device; empty while the mirror does
    // not know the record (not saved yet, or written by another program since the last look).
    // The context hands it out as its shared names while this mirror runs.
    QString nameOf(const Record& record) const;
    // Whether the mirror's thread still compares or sends (the first upload, say); while it
    // does, the window goes on as usual.
    bool isSending() const;
    // How many rows the mirror's thread handles in one slice (see MirrorSender).
    void setSliceSize(int rows);

private:
    void handleSaved(const SaveSummary& summary);
    void look();
    void saveContext();
    // The mirror as the window's thread uses it: the connection opened before while the file
    // is the same (its latest point read again when `reread`), else opened afresh.
    MirrorStore& currentMirror(bool reread = true);
    void refreshContext();
    void noteStatus(const MirrorStore& mirror);
    void watch();

    ModelContext& context_;
    Database& db_; // the context's connection: bookkeeping written after its saves
    std::unique_ptr<Database> importer_;   // imports, seen by the context as another connection
    std::unique_ptr<MirrorSender> sender_; // compares and sends on a thread of its own
    std::unique_ptr<MirrorStore> mirror_;  // see currentMirror()
    // How many changes of the mirror one look takes in, give or take one write of it.
    static constexpr int changesPerLook = 300;
    bool opening_ = false; // the first exchange, which takes in everything
    static constexpr int finalSlice = 500;
    QString folder_;
    QString device_;
    Status status_ = Status::Disabled;
    QString problem_;
    QElapsedTimer problemLogged_;
    static constexpr int defaultProblemLogIntervalMs = 60 * 1000;
    int problemLogInterval_ = defaultProblemLogIntervalMs;
    // The context's view of other connections' commits at the last look; a full comparison
    // also runs every scanEvery looks, in case a change escaped the store's record of changes.
    qint64 localVersion_ = -1;
    int looksSinceScan_ = 0;
    static constexpr int scanEvery = 600;
    bool busy_ = false;
    QFileSystemWatcher watcher_;
    QTimer poll_;
    QTimer soon_;
};

} // namespace quillet
