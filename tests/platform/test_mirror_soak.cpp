// Two devices working at once on one mirror for a long stretch: adds, edits, toggles (in the
// window and by quillet-action runs beside it), deletes, same-id copies made on both sides and
// short spells without the mirror. Slow, so it runs only when asked:
//   QUILLET_MIRROR_SOAK_SECONDS=60 ./test_mirror_soak   (QUILLET_MIRROR_SOAK_SEED to repeat one)
#include "mirror_fixture.h"
#include "model/sqlite_handle.h"
#include "model/store_toggles.h"
#include <QRandomGenerator>
#include <map>
#include <set>

using namespace quillet;

namespace {

// One task as both devices must end up holding it.
QString describe(const TodoTask& t) {
    auto date = [](const std::optional<QDateTime>& d) {
        return d ? QString::number(d->toMSecsSinceEpoch()) : QStringLiteral("-");
    };
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(t.id().toString(), t.title(), QString::number(t.priority()), date(t.day()),
             date(t.firstDay()), date(t.listedAt()), date(t.completedAt()), date(t.droppedAt()));
}

QStringList contents(ModelContext& context) {
    QStringList lines;
    for (const TaskPtr& t : context.tasks())
        lines << describe(*t);
    for (const DailyPtr& d : context.dailies())
        lines << QStringLiteral("daily %1 %2").arg(d->id().toString(), d->title());
    for (const CheckPtr& c : context.checks())
        lines << QStringLiteral("check %1 %2")
                     .arg(c->dailyID().toString(), QString::number(c->day().toMSecsSinceEpoch()));
    lines.sort();
    return lines;
}

bool intact(const QString& path) {
    Database db(path, Database::Mode::ReadOnly);
    Statement check(db, "PRAGMA integrity_check");
    return check.step() && check.text(0) == QLatin1String("ok");
}

} // namespace

class MirrorSoakTest : public QObject, public test::MirrorDevices {
    Q_OBJECT

    // A device: its window's container and what the driver did there.
    struct Device {
        QString name;
        std::unique_ptr<ModelContainer> container;
        ModelContext& context() { return container->mainContext(); }
    };

    QRandomGenerator random;
    Device devices[2];
    std::set<QUuid> alive;               // tasks that must end up once on both devices
    std::set<QUuid> deleted;             // tasks that must end up on neither
    std::set<QUuid> copies;              // ids added on both devices at once: once each
    std::map<QUuid, qint64> lastTouched; // ms since epoch, for the deletion rule below
    std::vector<std::unique_ptr<QProcess>> actions;
    int counter = 0;
    int actionFailures = 0;
    std::map<QString, int> done; // operations made, by kind
    // The value each field edited here last got, by record: what every device and the folder
    // must end with, whichever device made it and whatever else changed the record meanwhile.
    std::map<QUuid, std::map<int, FieldValue>> latestTask, latestDaily;

    static constexpr int stepMs = 40;
    // Deletes only tasks nobody touched for this long: an edit made in memory before a delete
    // but saved after it is a later change and rightly brings the task back, which this test's
    // bookkeeping does not follow.
    static constexpr qint64 quietBeforeDeleteMs = 3000;

    void openDevice(Device& device) {
        device.container = makeContainer(store(device.name), true, link(device.name));
        test::sweepDuplicatesOf(device.context());
    }

    TaskPtr pick(Device& device, bool forDelete) {
        std::vector<TaskPtr> candidates;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const TaskPtr& t : device.context().tasks()) {
            if (!alive.count(t->id())) continue;
            if (forDelete && now - lastTouched[t->id()] < quietBeforeDeleteMs) continue;
            candidates.push_back(t);
        }
        if (candidates.empty()) return nullptr;
        return candidates[random.bounded(quint32(candidates.size()))];
    }

    void startAction(Device& device, const QStringList& args) {
        const QString data = dir->filePath(device.name + "-data");
        QDir().mkpath(data);
        const QString group = data + QLatin1Char('/') + QLatin1String(build::appGroupId);
        if (!QFileInfo::exists(group))
            QFile::link(QFileInfo(store(device.name)).absolutePath(), group);
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        process->setProcessEnvironment(env);
        process->start(qEnvironmentVariable("QUILLET_ACTION_BINARY"), args);
        actions.push_back(std::move(process));
    }

    void step(Device& device, Device& other) {
        ModelContext& context = device.context();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const quint32 roll = random.bounded(100u);
        if (roll < 35) {
            auto task =
                std::make_shared<TodoTask>(QStringLiteral("%1-%2").arg(device.name).arg(++counter),
                                           1 + random.bounded(10), std::nullopt);
            alive.insert(task->id());
            lastTouched[task->id()] = now;
            context.insert(task);
            ++done["add"];
        } else if (roll < 55) {
            if (const TaskPtr t = pick(device, false)) {
                lastTouched[t->id()] = now;
                toggleTaskInStore(t, QDateTime::currentDateTime());
                ++done["toggle"];
            }
        } else if (roll < 68) {
            // One field of a task, saved at once (so the save order is the order of the
            // changes); often while the device is away from the folder.
            if (const TaskPtr t = pick(device, false)) {
                lastTouched[t->id()] = now;
                if (random.bounded(2u) == 0) {
                    t->setTitle(QStringLiteral("title %1").arg(++counter));
                    latestTask[t->id()][TodoTask::TitleField] = t->title();
                } else {
                    t->setPriority(1 + random.bounded(10));
                    latestTask[t->id()][TodoTask::PriorityField] = t->priority();
                }
                context.save();
                ++done["edit a field"];
            }
        } else if (roll < 78) {
            if (const TaskPtr t = pick(device, true)) {
                alive.erase(t->id());
                deleted.insert(t->id());
                context.remove(t);
                ++done["delete"];
            }
        } else if (roll < 86) {
            const TaskPtr t = pick(device, false);
            if (t && t->persistentId() != 0) { // in the file, where the action looks
                lastTouched[t->id()] = now;
                startAction(device, {"toggle-task", t->id().toString(QUuid::WithoutBraces)});
                ++done["action toggle-task"];
            }
        } else if (roll < 93) {
            const DailyList& dailies = context.dailies();
            if (!dailies.empty()) {
                const DailyPtr daily = dailies[random.bounded(quint32(dailies.size()))];
                if (random.bounded(2u) == 0)
                    toggleDailyInStore(context, *daily, startOfDay(QDateTime::currentDateTime()));
                else
                    startAction(device,
                                {"toggle-daily", daily->id().toString(QUuid::WithoutBraces)});
                ++done["toggle daily"];
            }
        } else if (roll < 95) {
            const DailyList& dailies = context.dailies();
            if (!dailies.empty()) {
                const DailyPtr daily = dailies[random.bounded(quint32(dailies.size()))];
                if (random.bounded(2u) == 0) {
                    daily->setTitle(QStringLiteral("daily %1").arg(++counter));
                    latestDaily[daily->id()][DailyTask::TitleField] = daily->title();
                } else {
                    daily->setOrder(random.bounded(100));
                    latestDaily[daily->id()][DailyTask::OrderField] = daily->order();
                }
                context.save();
                ++done["edit a daily's field"];
            }
        } else if (roll < 96) {
            // The same leftover kept on both devices: one id, one record in the end.
            const QUuid id = QUuid::createUuid();
            for (Device* d : {&device, &other}) {
                auto copy = std::make_shared<TodoTask>(QStringLiteral("copy %1").arg(++counter));
                copy->setId(id);
                d->context().insert(copy);
            }
            copies.insert(id);
            ++done["same id on both"];
        } else if (roll < 97) {
            // A short spell without the mirror (a synced folder that goes away).
            goOffline(device.name);
            QTimer::singleShot(1500 + random.bounded(1500), this,
                               [this, name = device.name] { goOnline(name); });
            ++done["offline spell"];
        }
    }

    bool settled() {
        for (Device& d : devices)
            if (d.context().hasChanges()) return false;
        return contents(devices[0].context()) == contents(devices[1].context());
    }

    QString missing(ModelContext& context) {
        QStringList problems;
        std::map<QUuid, int> count;
        for (const TaskPtr& t : context.tasks())
            ++count[t->id()];
        for (const QUuid& id : alive)
            if (count[id] != 1)
                problems << QStringLiteral("alive %1 ×%2").arg(id.toString()).arg(count[id]);
        for (const QUuid& id : copies)
            if (count[id] != 1)
                problems << QStringLiteral("copy %1 ×%2").arg(id.toString()).arg(count[id]);
        for (const QUuid& id : deleted)
            if (count[id] != 0) problems << QStringLiteral("deleted %1 back").arg(id.toString());
        for (const auto& [id, n] : count)
            if (!alive.count(id) && !copies.count(id) && !deleted.count(id))
                problems << QStringLiteral("unknown %1").arg(id.toString());
        for (const TaskPtr& t : context.tasks())
            if (latestTask.count(t->id()))
                for (const auto& [field, value] : latestTask[t->id()])
                    if (t->field(field) != value)
                        problems << QStringLiteral("task %1 field %2 not the latest")
                                        .arg(t->id().toString())
                                        .arg(field);
        for (const DailyPtr& d : context.dailies())
            if (latestDaily.count(d->id()))
                for (const auto& [field, value] : latestDaily[d->id()])
                    if (d->field(field) != value)
                        problems << QStringLiteral("daily %1 field %2 not the latest")
                                        .arg(d->id().toString())
                                        .arg(field);
        return problems.join(QLatin1Char('\n'));
    }

private slots:
    void twoDevicesAtOnceEndIdenticalAndLoseNothing() {
        const int seconds = qEnvironmentVariableIntValue("QUILLET_MIRROR_SOAK_SECONDS");
        if (seconds <= 0) QSKIP("set QUILLET_MIRROR_SOAK_SECONDS (e.g. 60) to run the soak");
        QVERIFY2(QFileInfo(qEnvironmentVariable("QUILLET_ACTION_BINARY")).isExecutable(),
                 "QUILLET_ACTION_BINARY must name the built quillet-action");
        const quint32 seed = qEnvironmentVariableIsSet("QUILLET_MIRROR_SOAK_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("QUILLET_MIRROR_SOAK_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo("soak seed %u, %d s", seed, seconds);
        random.seed(seed);
        setUpDevices();
        devices[0].name = QStringLiteral("a");
        devices[1].name = QStringLiteral("b");
        for (Device& d : devices)
            openDevice(d);
        for (int i = 0; i < 3; ++i)
            devices[0].context().insert(
                std::make_shared<DailyTask>(QStringLiteral("Daily %1").arg(i), i));
        devices[0].context().save();

        QTimer driver;
        int turn = 0;
        connect(&driver, &QTimer::timeout, this, [&] {
            Device& device = devices[turn % 2];
            step(device, devices[(turn + 1) % 2]);
            ++turn;
            // Finished action runs are let go; their outcome is checked at the end.
            for (auto it = actions.begin(); it != actions.end();) {
                if ((*it)->state() != QProcess::NotRunning) {
                    ++it;
                    continue;
                }
                if ((*it)->exitStatus() != QProcess::NormalExit || (*it)->exitCode() != 0) {
                    ++actionFailures;
                    qWarning("action failed: %s", (*it)->readAllStandardError().constData());
                }
                it = actions.erase(it);
            }
        });
        driver.start(stepMs);
        QTest::qWait(seconds * 1000);
        driver.stop();
        for (auto& process : actions) {
            // One that ended since the driver's last turn has nothing left to wait for.
            if (process->state() != QProcess::NotRunning) QVERIFY(process->waitForFinished(30000));
            if (process->exitCode() != 0) ++actionFailures;
        }
        actions.clear();
        goOnline("a");
        goOnline("b");
        for (const auto& [kind, n] : done)
            qInfo("%-20s %d", qPrintable(kind), n);

        QVERIFY(test::waitUntil([&] { return settled(); }, 30000));
        QTest::qWait(2000); // nothing still travelling changes it
        QVERIFY(settled());
        QCOMPARE(actionFailures, 0);
        for (Device& d : devices)
            QVERIFY2(missing(d.context()).isEmpty(), qPrintable(missing(d.context())));
        const QStringList final = contents(devices[0].context());
        for (Device& d : devices)
            d.container.reset();
        // What the files hold, and what a new device takes from the mirror, is the same.
        for (const char* name : {"a", "b"}) {
            QVERIFY(intact(store(name)));
            QCOMPARE(contents(std::make_unique<ModelContainer>(store(name))->mainContext()), final);
        }
        pointLink("c", cloud());
        auto c = open("c");
        QCOMPARE(contents(c->mainContext()), final);
        QVERIFY2(missing(c->mainContext()).isEmpty(), qPrintable(missing(c->mainContext())));
    }
};

QUILLET_TEST_MAIN(MirrorSoakTest)
#include "test_mirror_soak.moc"
