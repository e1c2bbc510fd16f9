#include "platform/cloud_mirror.h"
#include "model/model_context.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "platform/mirror_ledger.h"
#include "platform/mirror_sender.h"
#include "platform/mirror_store.h"
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <optional>

namespace quillet {

Q_LOGGING_CATEGORY(mirrorLog, "quillet.mirror")

namespace {

// Holds `flag` set for one scope.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

CloudMirror::CloudMirror(ModelContext& context, Database& db, const QString& storePath,
                         const QString& folder, QObject* parent)
    : QObject(parent), context_(context), db_(db), folder_(folder) {
    try {
        Transaction transaction(db_);
        device_ = prepareMirrorLedger(db_);
        transaction.commit();
        importer_ = std::make_unique<Database>(storePath, Database::Mode::ReadWrite);
    } catch (const StoreError& error) {
        problem_ = error.message();
        qCWarning(mirrorLog, "Mirror: the store can't be mirrored: %s", qPrintable(problem_));
        importer_.reset();
        return;
    }
    status_ = Status::Offline;
    MirrorSender::Hooks hooks;
    // Later versions the sender took in reach the window on its thread.
    hooks.recordsChanged = [this] {
        QMetaObject::invokeMethod(this, &CloudMirror::refreshContext, Qt::QueuedConnection);
    };
    sender_ = std::make_unique<MirrorSender>(storePath, folder_, device_, std::move(hooks));

    context_.setSharedNames([this](const Record& record) { return nameOf(record); });
    connect(&context_, &ModelContext::saved, this, &CloudMirror::handleSaved);
    // Writes to the mirror come in bursts; one look after them is enough.
    soon_.setSingleShot(true);
    soon_.setInterval(30);
    connect(&soon_, &QTimer::timeout, this, &CloudMirror::look);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &soon_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &soon_, qOverload<>(&QTimer::start));
    // Watches can miss changes (a synced or network folder, a file replaced): look anyway.
    connect(&poll_, &QTimer::timeout, this, &CloudMirror::look);
    poll_.start(1000);

    // What other devices sent is here when the constructor returns; what this store changed
    // without the mirror (every record, the first time) is found and sent on the sender's
    // thread. A version taken in meanwhile never hides a later local change (see applyChange).
    sender_->compare(true);
    localVersion_ = dataVersion(db_);
    opening_ = true;
    syncNow();
    opening_ = false;
    watch();
}

CloudMirror::~CloudMirror() {
    if (!importer_) return;
    context_.setSharedNames({});
    sender_.reset(); // stops after its slice; what is left waits in the ledger
    // The last changes (the final save's) still go out now, as far as one slice goes.
    try {
        MirrorStore& mirror = currentMirror();
        if (mirror.status() == MirrorStore::Status::Ready)
            sendSlice(db_, *importer_, mirror, device_, 0, finalSlice);
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: sending changes failed; they wait: %s", error.what());
    }
}

bool CloudMirror::isSending() const {
    return sender_ && !sender_->idle();
}

void CloudMirror::setSliceSize(int rows) {
    if (sender_) sender_->setSliceSize(rows);
}

QString CloudMirror::nameOf(const Record& record) const {
    if (record.persistentId() == 0) return {};
    try {
        const std::optional<Mark> mark =
            Ledger(db_).byRow(record.entity().number, record.persistentId());
        return mark ? mark->name : QString();
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: %s", error.what());
        return {};
    }
}

void CloudMirror::watch() {
    const QString file = QDir(folder_).filePath(QLatin1String(MirrorStore::fileName));
    if (QFileInfo(folder_).isDir() && !watcher_.directories().contains(folder_))
        watcher_.addPath(folder_);
    if (QFileInfo::exists(file) && !watcher_.files().contains(file)) watcher_.addPath(file);
}

void CloudMirror::noteStatus(const MirrorStore& mirror) {
    Status next = Status::Online;
    switch (mirror.status()) {
    case MirrorStore::Status::Ready:
        next = Status::Online;
        break;
    case MirrorStore::Status::Unreachable:
        next = Status::Offline;
        break;
    case MirrorStore::Status::Unusable:
        next = Status::Unusable;
        break;
    }
    const QString problem = next == Status::Online ? QString() : mirror.problem();
    // Said when it starts, and again at the attempts after each interval while it lasts, so a
    // user who looks later still finds why nothing syncs.
    if (next != Status::Online &&
        (next != status_ || problem != problem_ || !problemLogged_.isValid() ||
         problemLogged_.hasExpired(problemLogInterval_))) {
        qCWarning(mirrorLog, "Mirror: changes wait until it can be used: %s", qPrintable(problem));
        problemLogged_.start();
    }
    status_ = next;
    problem_ = problem;
}

void CloudMirror::saveContext() {
    try {
        if (context_.hasChanges()) context_.save();
    } catch (const StoreError&) {
        // Stays pending in the context; it is merged around, never overwritten.
    }
}

void CloudMirror::refreshContext() {
    try {
        context_.refresh();
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: the window could not take in the changes yet: %s",
                  error.what());
    }
}

void CloudMirror::look() {
    if (!importer_ || busy_) return;
    watch();
    bool needed = ++looksSinceScan_ >= scanEvery;
    try {
        needed = needed || dataVersion(db_) != localVersion_; // another program wrote the store
        if (!needed) {
            MirrorStore& mirror = currentMirror();
            noteStatus(mirror);
            if (mirror.status() == MirrorStore::Status::Ready)
                needed = !(readSeen(db_) == mirror.last()) ||
                         (sender_->idle() && Ledger(db_).anyPending());
        }
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: %s", error.what());
    }
    if (needed) syncNow();
}

void CloudMirror::syncNow() {
    if (!importer_ || busy_) return;
    saveContext(); // its changes are marked through handleSaved before anything comes in
    bool records = false;
    qint64 versionAtLook = localVersion_;
    {
        Busy busy(busy_);
        MirrorStore& mirror = currentMirror();
        noteStatus(mirror);
        try {
            // Rows written by another program since the last look (the context's own saves are
            // known from handleSaved) are found on the sender's thread; now and then it
            // compares every row, in case a change escaped the store's record of changes.
            // Read once, before anything of ours commits: a program that commits while this
            // look runs moves the count past it and is compared for at the next look, instead
            // of being taken for our own commit.
            versionAtLook = dataVersion(db_);
            if (looksSinceScan_ >= scanEvery) {
                sender_->compare(true);
                looksSinceScan_ = 0;
            } else if (versionAtLook != localVersion_) {
                sender_->compare(false);
            }
            if (mirror.status() == MirrorStore::Status::Ready) {
                const MirrorStore::Point seen = readSeen(*importer_);
                // A look takes in a slice of a long run of writes (another device's first
                // upload) and comes back soon for the rest; opening takes in all of it.
                const MirrorStore::Changes incoming =
                    mirror.changesSince(seen, opening_ ? 0 : changesPerLook);
                if (incoming.more) soon_.start();
                // A mirror whose history does not hold our last point (first use, recreated,
                // or replaced by another copy): take all of it in and offer it every record;
                // those it holds already are cleared as they come back.
                if (incoming.everything) sender_->offerAll();
                // The store is written only when something came (its write lock is shared
                // with the sender's thread).
                if (!incoming.changes.empty() || !(seen == incoming.last)) {
                    Transaction transaction(*importer_);
                    Ledger ledger(*importer_);
                    for (const MirrorChange& change : incoming.changes)
                        applyChange(*importer_, ledger, change, device_, records);
                    // Everything up to the mirror's latest point is here now (whatever the
                    // sender's thread noted meanwhile).
                    writeSeen(*importer_, incoming.last);
                    transaction.commit();
                }
            }
            // Our own commit moves the count too: the next look compares once more, finds
            // nothing, and settles.
            localVersion_ = versionAtLook;
        } catch (const StoreError& error) {
            qCWarning(mirrorLog, "Mirror: the exchange failed and is tried again later: %s",
                      error.what());
            records = false;
            noteStatus(mirror);
        }
        if (mirror.status() == MirrorStore::Status::Ready && Ledger(db_).anyPending())
            sender_->send();
    }
    if (records) refreshContext();
}

void CloudMirror::handleSaved(const SaveSummary& summary) {
    if (!importer_) return;
    if (busy_) { // a save made while an exchange runs is taken up right after it
        QMetaObject::invokeMethod(
            this, [this, summary] { handleSaved(summary); }, Qt::QueuedConnection);
        return;
    }
    Busy busy(busy_);
    try {
        Transaction transaction(db_);
        Ledger ledger(db_);
        bool marked = false;
        for (const auto& record : summary.written)
            marked =
                markRow(db_, ledger, record->entity(), record->persistentId(), device_) || marked;
        for (const SaveSummary::Deleted& deleted : summary.deleted)
            marked = markRow(db_, ledger, *deleted.entity, deleted.persistentId, device_) || marked;
        if (!marked) return;
        transaction.commit();
        // Whether the mirror is there is known at once (a look at the file when it is).
        noteStatus(currentMirror(false));
    } catch (const StoreError& error) {
        // The next comparison finds these rows unsent and marks them then.
        qCWarning(mirrorLog, "Mirror: %s", error.what());
        return;
    }
    // The mirror's thread writes them, and waits for the disk there: the window's thread
    // neither waits for another device's write to the mirror nor for the disk.
    sender_->send();
}

MirrorStore& CloudMirror::currentMirror(bool reread) {
    if (mirror_ && mirror_->isCurrent()) {
        try {
            if (reread) mirror_->reread();
            return *mirror_;
        } catch (const StoreError&) {
            // Opened afresh below, which tells why.
        }
    }
    mirror_.reset(); // its connection goes before another one opens
    mirror_ = std::make_unique<MirrorStore>(folder_);
    return *mirror_;
}

} // namespace quillet
