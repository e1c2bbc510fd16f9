#include "platform/cloud_mirror.h"
#include "model/model_context.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "platform/legacy_mirror.h"
#include "platform/mirror_folder.h"
#include "platform/mirror_ledger.h"
#include "platform/mirror_receiver.h"
#include "platform/mirror_sender.h"
#include "platform/mirror_version.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <optional>
#include <unistd.h>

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

const QString legacyKey = QStringLiteral("legacyMirror");

// What keeps the sync folder `folder` from carrying sync, with `own` this device's folder in
// it. Looks only: nothing is made.
CloudMirror::Obstacle folderObstacle(const QString& folder, const QString& own) {
    using Obstacle = CloudMirror::Obstacle;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return Obstacle::missing;
    // access() tells permissions, access lists and read-only file systems alike.
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), R_OK | X_OK) != 0) return Obstacle::unreadable;
    if (::access(path.constData(), W_OK) != 0) return Obstacle::unwritable;
    const QByteArray ownPath = QFile::encodeName(own);
    if (::access(ownPath.constData(), F_OK) == 0 && ::access(ownPath.constData(), W_OK | X_OK) != 0)
        return Obstacle::unwritable;
    return Obstacle::none;
}

} // namespace

CloudMirror::CloudMirror(ModelContext& context, Database& db, const QString& storePath,
                         const QString& folder, QObject* parent)
    : QObject(parent), context_(context), db_(db), folder_(folder) {
    try {
        {
            Transaction transaction(db_);
            device_ = prepareMirrorLedger(db_, storePath);
            transaction.commit();
        }
        importer_ = std::make_unique<Database>(storePath, Database::Mode::ReadWrite);
        // A ledger of an earlier build names its records anew, each keeping its old name for
        // the old mirror file, which is read only while it is not taken in (see takeInLegacy).
        Transaction transaction(*importer_);
        rekeyLedger(*importer_);
        transaction.commit();
        legacyDone_ = readState(*importer_, legacyKey).has_value();
    } catch (const StoreError& error) {
        problem_ = error.message();
        qCWarning(mirrorLog, "Mirror: the store can't be mirrored: %s", qPrintable(problem_));
        importer_.reset();
        return;
    }
    status_ = Status::Offline;
    MirrorSender::Hooks hooks;
    hooks.recovered = [this](const QString&) {
        QMetaObject::invokeMethod(this, &CloudMirror::recovered, Qt::QueuedConnection);
    };
    sender_ = std::make_unique<MirrorSender>(storePath, deviceFolder(), device_, std::move(hooks));
    MirrorReceiver::Hooks received;
    received.taken = [this] {
        QMetaObject::invokeMethod(this, &CloudMirror::takeInReceived, Qt::QueuedConnection);
    };
    received.refused = [this](const QString& path, const QString& problem) {
        QMetaObject::invokeMethod(
            this, [this, path, problem] { emit damagedFileSkipped(path, problem); },
            Qt::QueuedConnection);
    };
    receiver_ = std::make_unique<MirrorReceiver>(storePath, folder_, device_, std::move(received));

    context_.setSharedNames([this](const Record& record) { return nameOf(record); });
    connect(&context_, &ModelContext::saved, this, &CloudMirror::handleSaved);
    connect(&context_, &ModelContext::changed, this, &CloudMirror::storeChanged);
    // Files arrive in bursts; one look after the first notice takes in the burst.
    soon_.setSingleShot(true);
    soon_.setInterval(30);
    connect(&soon_, &QTimer::timeout, this, &CloudMirror::look);
    connect(&folderWatch_, &FolderWatch::changed, this, [this] {
        if (!soon_.isActive()) soon_.start();
    });
    connect(&poll_, &QTimer::timeout, this, &CloudMirror::look);

    // What other devices sent is taken in on the receiver's thread, and what this store changed
    // without the mirror (every record, the first time) is found and sent on the sender's
    // thread, both while the window shows. A version taken in meanwhile never hides a later
    // local change (see applyVersion).
    sender_->compare(true);
    sinceScan_.start();
    localVersion_ = dataVersion(db_);
    syncNow();
    sender_->checkOwn(); // after what an earlier build's mirror held is in
    watch();
    started_ = true;
}

CloudMirror::~CloudMirror() {
    if (!importer_) return;
    context_.setSharedNames({});
    receiver_.reset(); // stops after its slice; the rest is taken in at the next start
    sender_.reset();   // stops after its slice; what is left waits in the ledger
    // The last changes (the final save's) still go out now, as far as one slice goes.
    try {
        if (QFileInfo(folder_).isDir() && ownFolderProblem().isEmpty())
            sendSlice(db_, deviceFolder(), device_, 0, finalSlice);
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: sending changes failed; they wait: %s", error.what());
    }
}

QString CloudMirror::deviceFolder() const {
    return QDir(folder_).filePath(mirror_folder::deviceFolderName(device_));
}

bool CloudMirror::isSending() const {
    return sender_ && !sender_->idle();
}

bool CloudMirror::isTakingIn() const {
    return receiver_ && (!receiver_->idle() || receiver_->unseen() > 0);
}

void CloudMirror::setSliceSize(int rows) {
    if (sender_) sender_->setSliceSize(rows);
}

void CloudMirror::setSnapshotEvery(int files) {
    if (sender_) sender_->setSnapshotEvery(files);
}

void CloudMirror::setFileGap(int ms) {
    if (sender_) sender_->setFileGap(ms);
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

void CloudMirror::setNotificationTrust(std::function<bool(const QString&)> hears) {
    hears_ = std::move(hears);
    if (importer_) watch();
}

bool CloudMirror::looksEverySecond() const {
    return poll_.isActive() && poll_.interval() == unheardLookMs;
}

void CloudMirror::watch() {
    // The sync folder and every device's folder in it (this one's too: its files removed or
    // damaged by someone else); where the folder is a link or missing, its entry in the folder
    // above (a link changed, the folder made again). Device folders that appear are heard in
    // the sync folder, and watched at the look that follows, before their files are listed.
    const QFileInfo info(folder_);
    const bool there = info.isDir();
    heard_ = !folder_.isEmpty() && hears_(there ? folder_ : info.absolutePath());
    std::vector<FolderWatch::Folder> folders;
    if (heard_) {
        if (there) {
            folders.push_back({folder_, {}});
            for (const mirror_folder::DeviceFolder& device :
                 mirror_folder::listDevices(folder_, QString()))
                folders.push_back({device.path, {}});
        }
        if (!there || info.isSymLink()) folders.push_back({info.absolutePath(), info.fileName()});
    }
    // A folder that can't be watched (the system's limit reached) is looked at instead.
    if (!folderWatch_.watch(folders) && there) heard_ = false;
    schedule();
}

void CloudMirror::schedule() {
    const int interval = status_ != Status::Online ? outOfReachLookMs
                         : heard_                  ? checkUpMs
                                                   : unheardLookMs;
    if (!poll_.isActive() || poll_.interval() != interval) poll_.start(interval);
}

void CloudMirror::noteStatus(Obstacle obstacle) {
    const Status next = obstacle == Obstacle::none ? Status::Online : Status::Offline;
    QString problem;
    const QString shown = QDir::toNativeSeparators(folder_);
    switch (obstacle) {
    case Obstacle::none:
        break;
    case Obstacle::missing:
        problem = QStringLiteral("The sync folder %1 isn't there.").arg(shown);
        break;
    case Obstacle::unreadable:
        problem = QStringLiteral("The sync folder %1 can't be read.").arg(shown);
        break;
    case Obstacle::unwritable:
        problem = QStringLiteral("The sync folder %1 can't be written to.").arg(shown);
        break;
    case Obstacle::ownFolderNotOwn:
        problem = ownFolderProblem();
        break;
    }
    // Said when it starts, and again at the attempts after each interval while it lasts, so a
    // user who looks later still finds why nothing syncs.
    if (next == Status::Offline &&
        (next != status_ || problem != problem_ || !problemLogged_.isValid() ||
         problemLogged_.hasExpired(problemLogInterval_))) {
        qCWarning(mirrorLog, "Mirror: changes wait until it can be used: %s", qPrintable(problem));
        problemLogged_.start();
    }
    const bool moved = next != status_ || obstacle != obstacle_;
    status_ = next;
    obstacle_ = obstacle;
    problem_ = problem;
    if (!moved) return;
    if (next == Status::Online && started_) soon_.start(); // back: watched and looked at once
    schedule();
    emit statusChanged();
}

bool CloudMirror::reachFolder() {
    Obstacle obstacle = folderObstacle(folder_, deviceFolder());
    if (obstacle == Obstacle::none && !ownFolderProblem().isEmpty())
        obstacle = Obstacle::ownFolderNotOwn;
    noteStatus(obstacle);
    return status_ == Status::Online;
}

QString CloudMirror::ownFolderProblem() const {
    // This computer writes only into a folder of its own: never through a link in its place.
    const QFileInfo own(deviceFolder());
    if (own.isSymLink())
        return QStringLiteral("This computer's folder %1 in the sync folder is a link; nothing "
                              "is written through it.")
            .arg(deviceFolder());
    if (own.exists() && !own.isDir())
        return QStringLiteral("This computer's folder %1 in the sync folder is not a folder.")
            .arg(deviceFolder());
    return {};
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

void CloudMirror::recovered() {
    emit recoveredFromDamage();
}

void CloudMirror::look() {
    if (!importer_ || busy_) return;
    watch();
    syncNow();
}

void CloudMirror::storeChanged() {
    if (!importer_ || busy_) return;
    try {
        const qint64 version = dataVersion(db_);
        if (version == localVersion_) return; // this window's own edits: sent once saved
        localVersion_ = version;
        sender_->compare(false);
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: %s", error.what());
    }
}

void CloudMirror::syncNow() {
    if (!importer_ || busy_) return;
    saveContext(); // its changes are marked through handleSaved before anything comes in
    bool records = false;
    {
        Busy busy(busy_);
        const bool online = reachFolder();
        try {
            // Rows written by another program since the last look (the context's own saves are
            // known from handleSaved) are found on the sender's thread; now and then it
            // compares every row, in case a change escaped the store's record of changes.
            // Read once, before anything of ours commits: a program that commits while this
            // look runs moves the count past it and is compared for at the next look, instead
            // of being taken for our own commit.
            const qint64 versionAtLook = dataVersion(db_);
            if (sinceScan_.hasExpired(scanEveryMs)) {
                sender_->compare(true);
                sender_->checkOwn();
                sinceScan_.start();
            } else if (versionAtLook != localVersion_) {
                sender_->compare(false);
            }
            if (online) {
                if (!legacyDone_) records = takeInLegacy() || records;
                receiver_->look();
            }
            // Our own commit moves the count too: the next look compares once more, finds
            // nothing, and settles.
            localVersion_ = versionAtLook;
        } catch (const StoreError& error) {
            qCWarning(mirrorLog, "Mirror: the exchange failed and is tried again later: %s",
                      error.what());
        }
        try {
            if (online) {
                // Its own files changed by someone else, or gone: the sender looks at them
                // (after what it is doing, if anything: asking twice asks once).
                sender_->checkOwn();
                if (Ledger(db_).anyPending()) sender_->send();
            }
        } catch (const StoreError& error) {
            qCWarning(mirrorLog, "Mirror: %s", error.what());
        }
    }
    if (records) refreshContext();
}

bool CloudMirror::takeInLegacy() {
    LegacyMirror legacy = readLegacyMirror(folder_);
    switch (legacy.state) {
    case LegacyMirror::State::absent:
    case LegacyMirror::State::unreadable:
        return false; // a sync tool may still bring it, or finish copying it
    case LegacyMirror::State::foreign: {
        // Not ours to change: left as it is, and not read again.
        Transaction transaction(*importer_);
        writeState(*importer_, legacyKey, QStringLiteral("foreign"));
        transaction.commit();
        legacyDone_ = true;
        qCWarning(mirrorLog, "Mirror: %s Left alone.", qPrintable(legacy.problem));
        return false;
    }
    case LegacyMirror::State::damaged: {
        const std::optional<QString> aside =
            mirror_folder::setAside(legacy.path, QDateTime::currentDateTimeUtc());
        if (!aside) return false; // tried again at the next look
        Transaction transaction(*importer_);
        writeState(*importer_, legacyKey, QStringLiteral("damaged"));
        transaction.commit();
        legacyDone_ = true;
        qCWarning(mirrorLog, "Mirror: %s It is set aside as %s; every device sends what it holds.",
                  qPrintable(legacy.problem), qPrintable(*aside));
        QMetaObject::invokeMethod(this, &CloudMirror::recovered, Qt::QueuedConnection);
        return false;
    }
    case LegacyMirror::State::read:
        break;
    }
    bool records = false;
    Transaction transaction(*importer_);
    Ledger ledger(*importer_);
    // The records this store (or a device it heard from) knew under the old names.
    const std::unordered_map<QString, QString> known = legacyNames(*importer_);
    for (const auto& [name, record] : legacy.records) {
        const auto renamed = known.find(name);
        QString newName;
        if (renamed != known.end())
            newName = renamed->second;
        else if (const auto values = legacy.valuesOf(name, record.entity))
            newName = recordName(record.entity, *values);
        if (newName.isEmpty()) {
            // A deletion of a record not known here by that name: it waits for a version that
            // carries the name (a device that knew the record sends it).
            if (record.deleted)
                keepLegacyDeletion(*importer_, name, record.entity,
                                   legacyStamp(record.modified, record.author));
            continue;
        }
        applyVersion(*importer_, ledger, legacy.versionOf(name, record, newName), device_, records);
    }
    // Deletions this store's earlier ledger kept, of records the old file doesn't name.
    settleLegacyDeletions(*importer_, ledger, known, device_, records);
    writeState(*importer_, legacyKey, QStringLiteral("taken"));
    // Deletions it held reach only devices that knew the old names: this one passes them on.
    writeState(*importer_, QString::fromLatin1(publishAllKey), QStringLiteral("1"));
    transaction.commit();
    legacyDone_ = true;
    return records;
}

void CloudMirror::takeInReceived() {
    if (!receiver_) return;
    // Rows committed after this count are taken in too, or at the next call.
    const size_t seen = receiver_->unseen();
    refreshContext();
    const size_t records =
        context_.tasks().size() + context_.dailies().size() + context_.checks().size();
    // A refresh merges rows by their keys while they are at most about one in sixteen of the
    // records it holds, and compares every record beyond that: half of that leaves room for
    // what else is written meanwhile. A thousand rows merge well within a frame.
    const size_t allowed = std::clamp<size_t>(records / 32, 64, 1000);
    if (receiver_->refreshed(seen, allowed)) {
        QMetaObject::invokeMethod(this, &CloudMirror::takeInReceived, Qt::QueuedConnection);
        return;
    }
    // What taking in marked to pass on (deletions an earlier build's file held) goes out now,
    // not at the next look.
    try {
        if (status_ == Status::Online && Ledger(db_).anyPending()) sender_->send();
    } catch (const StoreError& error) {
        qCWarning(mirrorLog, "Mirror: %s", error.what());
    }
}

void CloudMirror::handleSaved(const SaveSummary& summary) {
    if (!importer_) return;
    if (busy_) { // a save made while an exchange runs is taken up right after it
        QMetaObject::invokeMethod(
            this, [this, summary] { handleSaved(summary); }, Qt::QueuedConnection);
        return;
    }
    Busy busy(busy_);
    reachFolder(); // whether it is there is known at once
    try {
        Transaction transaction(db_);
        Ledger ledger(db_);
        bool marked = false;
        for (const auto& record : summary.written)
            marked =
                markRow(db_, ledger, record->entity(), record->persistentId(), device_) || marked;
        for (const SaveSummary::Deleted& deleted : summary.deleted)
            marked = markRow(db_, ledger, *deleted.entity, deleted.persistentId, device_) || marked;
        transaction.commit();
        if (!marked) return;
    } catch (const StoreError& error) {
        // The next comparison finds these rows unsent and marks them then.
        qCWarning(mirrorLog, "Mirror: %s", error.what());
        return;
    }
    // The mirror's thread writes them, and waits for the disk there: the window's thread
    // neither waits for the folder nor for the disk.
    sender_->send();
}

} // namespace quillet
