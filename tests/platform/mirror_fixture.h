#pragma once
// Two (or more) devices as store files on one mirror folder, for the mirror's tests.
#include "build_settings.h"
#include "model/planning.h"
#include "model/todo_task.h"
#include "platform/cloud_mirror.h"
#include "platform/mirror_folder.h"
#include "platform/mirrored_container.h"
#include "test_support.h"
#include <QDirIterator>
#include <QProcess>
#include <QThread>
#include <map>
#include <memory>

namespace quillet::test {

// A task's version as a device writes it, every field stamped alike.
inline RecordVersion versionOf(const TodoTask& task, qint64 time, const QString& author) {
    RecordVersion version;
    version.name = QStringLiteral("t.") + task.id().toString(QUuid::WithoutBraces);
    version.entity = TodoTask::entity().number;
    for (size_t i = 0; i < TodoTask::entity().columns.size(); ++i)
        version.fields.push_back({fieldToJson(task.field(int(i))), {time, author}});
    return version;
}

// A change file (or snapshot) of `device` holding these versions, as that device writes it.
inline QByteArray changeFile(const QString& device, qint64 seq,
                             const std::vector<RecordVersion>& versions, bool snapshot = false) {
    std::vector<QByteArray> lines;
    for (const RecordVersion& version : versions)
        lines.push_back(encodeVersion(version));
    return mirror_folder::encodeFile(device, {seq, snapshot}, lines);
}

inline QString newDevice() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Each device reaches the shared mirror folder through a link of its own, so one device can
// lose the mirror (the link points nowhere) while the other keeps it.
class MirrorDevices {
public:
    std::unique_ptr<QTemporaryDir> dir;

    // A fresh folder with the mirror folder and every device online.
    void setUpDevices() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(cloud()));
        goOnline("a");
        goOnline("b");
    }

    QString cloud() const { return dir->filePath(QStringLiteral("cloud")); }
    // The file earlier builds shared in place.
    QString legacyFile() const { return cloud() + QStringLiteral("/mirror.sqlite"); }
    QString link(const QString& device) const { return dir->filePath(device + "-cloud"); }
    QString store(const QString& device) const { return dir->filePath(device + "/Fernly.store"); }

    // The device's store as the window opens it, mirrored or not; saves only when asked.
    std::unique_ptr<ModelContainer> open(const QString& device, bool sync = true) {
        auto container = makeContainer(store(device), sync, link(device));
        container->mainContext().setAutosaveDelay(0);
        return container;
    }
    void pointLink(const QString& device, const QString& target) {
        QFile::remove(link(device));
        QVERIFY(QFile::link(target, link(device)));
    }
    void goOffline(const QString& device) { pointLink(device, dir->filePath("unmounted")); }
    void goOnline(const QString& device) { pointLink(device, cloud()); }

    // Runs the real quillet-action on the device's store; returns its exit status.
    int runAction(const QString& device, const QStringList& args) {
        // The action finds the store in the app-group folder of its data folder.
        const QString data = dir->filePath(device + "-data");
        QDir().mkpath(data);
        const QString group = data + QLatin1Char('/') + QLatin1String(build::appGroupId);
        if (!QFileInfo::exists(group)) QFile::link(QFileInfo(store(device)).absolutePath(), group);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("QUILLET_ACTION_BINARY"), args);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    static TaskPtr titled(ModelContext& context, const QString& title) {
        for (const auto& task : context.tasks())
            if (task->title() == title) return task;
        return nullptr;
    }
    static TaskPtr withId(ModelContext& context, const QUuid& id) {
        for (const auto& task : context.tasks())
            if (task->id() == id) return task;
        return nullptr;
    }
    static QByteArray bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool writeBytes(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }
    // Every file under `folder` (relative path → contents), hidden ones included.
    static std::map<QString, QByteArray> filesIn(const QString& folder) {
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[QDir(folder).relativeFilePath(path)] = bytes(path);
        }
        return files;
    }
    // What every device's files in `folder` hold, merged: live records by name.
    static std::map<QString, RecordVersion> recordsIn(const QString& folder) {
        std::map<QString, RecordVersion> merged;
        for (const auto& device : mirror_folder::listDevices(folder, QString())) {
            for (const auto& entry : mirror_folder::listFiles(device.path)) {
                mirror_folder::ChangeFile contents;
                if (mirror_folder::readFile(entry.path, device.device, entry.file, contents) !=
                    mirror_folder::ReadResult::ok)
                    continue;
                for (const RecordVersion& version : contents.versions) {
                    auto [at, fresh] = merged.try_emplace(version.name, version);
                    if (!fresh) mergeVersion(at->second, version);
                }
            }
        }
        for (auto it = merged.begin(); it != merged.end();)
            it = it->second.isDeleted() ? merged.erase(it) : std::next(it);
        return merged;
    }
    // Until the device's sending thread has nothing left to do (a save can wait for it).
    static bool doneSending(ModelContainer& container) {
        return test::waitUntil([&] { return !mirrorOf(container)->isSending(); }, 15000);
    }
    // Until what other devices sent, found when the device opened or at its last look, is in
    // the device's window.
    static bool doneTakingIn(ModelContainer& container) {
        return test::waitUntil([&] { return !mirrorOf(container)->isTakingIn(); }, 15000);
    }
    static QDateTime at(const char* iso) { return QDateTime::fromString(iso, Qt::ISODateWithMs); }
    static void pause() { QThread::msleep(5); } // the next change is later, without an event loop
};

// The root view's duplicate sweep over one context: whenever the number of tasks changes, the
// duplicates go (the records the mirror names break ties, as in the window).
inline void sweepDuplicatesOf(ModelContext& context) {
    auto count = std::make_shared<size_t>(size_t(-1));
    auto sweep = [&context, count] {
        if (context.tasks().size() == *count) return;
        *count = context.tasks().size();
        for (const auto& duplicate : duplicates(context.tasks(), context.sharedNames()))
            context.remove(duplicate);
    };
    QObject::connect(&context, &ModelContext::changed, &context, sweep);
    sweep();
}

} // namespace quillet::test
