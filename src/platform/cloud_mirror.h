#pragma once
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace quillet {

class Database;
class MirrorStore;
class ModelContext;
class Record;
struct MirrorChange;
struct SaveSummary;

// Keeps one local store in step with the mirror that several devices share (see MirrorStore).
//
// Every record gets a name, the same on all devices, kept with its version (modification
// time and author) in the local tables Z_MIRRORRECORD and Z_MIRRORSTATE. After each save of
// the context the records it wrote and deleted are sent to the mirror at once. Rows written by
// another program (a system action, or this store while mirroring was off) are found by
// comparing each row's Z_OPT with the version last sent. What other devices sent is read on
// opening and whenever the mirror file changes (file watch plus a look every second), written
// into the local store through a connection of its own and merged into the live context, which
// then reports `changed`. Conflicting versions of one record: the later one wins everywhere;
// deletions travel as tombstones. Changes made while the mirror is out of reach stay marked
// and go out once it is back; a mirror that is damaged or of another format is left as it is.
// Failures go to the logging category "quillet.mirror"; while the mirror is out of reach or
// unusable, the reason is logged when that starts and again at most once per interval.
// Everything runs on the thread of the context; nothing here throws.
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

private:
    void handleSaved(const SaveSummary& summary);
    void look();
    bool exportWaiting(MirrorStore& mirror);
    bool applyLater(const std::vector<MirrorChange>& changes);
    void saveContext();
    void refreshContext();
    void noteStatus(const MirrorStore& mirror);
    void watch();

    ModelContext& context_;
    Database& db_; // the context's connection: bookkeeping written after its saves
    std::unique_ptr<Database> importer_; // imports, seen by the context as another connection
    QString folder_;
    QString device_;
    Status status_ = Status::Disabled;
    QString problem_;
    QElapsedTimer problemLogged_;
    static constexpr int defaultProblemLogIntervalMs = 60 * 1000;
    int problemLogInterval_ = defaultProblemLogIntervalMs;
    // The context's view of other connections' commits when the store was last compared
    // row by row with what the mirror knows; a full comparison also runs every scanEvery
    // looks, in case a commit slipped in right after one of ours.
    qint64 localVersion_ = -1;
    int looksSinceScan_ = 0;
    static constexpr int scanEvery = 60;
    bool busy_ = false;
    QFileSystemWatcher watcher_;
    QTimer poll_;
    QTimer soon_;
};

} // namespace quillet
