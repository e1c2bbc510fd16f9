// Two computers kept alike by two real Syncthing instances over 127.0.0.1 (discovery, relays,
// NAT traversal and global announce off; configurations made in a temporary folder), each with
// a store mirrored to its own sync folder, both changed at once for a while: adds, toggles,
// priority edits and deletions on both sides, then a spell with one computer's Syncthing
// stopped while both go on. Prints the operations made, records lost, duplicated and
// resurrected, the conflict files Syncthing made (goal 0 for all four), and how long a change
// took to reach the other store (median and maximum). Needs syncthing; not run in CI:
//   syncthing_soak_bench [--seconds 300] [--offline-seconds 120] [--seed N] [--keep]
//                        [--snapshot-every FILES] [--pace MS]
#include "bench_timing.h"
#include "model/local_zone.h"
#include "model/store_toggles.h"
#include "platform/cloud_mirror.h"
#include "platform/mirrored_container.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <cstdio>
#include <map>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

using namespace quillet;

namespace {

// Asks the kernel for an unused loopback TCP port by binding to port 0 and reading back the port
// it assigned, then closes the socket so Syncthing can listen there; prepare stores the result and
// configure writes it into both configurations.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // getsockname reads this as the size of the buffer and writes back how many bytes it filled.
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // The port comes back in network byte order, so ntohs turns it into a plain number.
    const int port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Runs syncthing with `args`, waiting at most 60 s, and returns its trimmed standard output; when
// syncthing cannot be started or prints nothing the result is empty, which main takes as a failed
// setup.
QString run(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("syncthing"), args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// One computer's Syncthing: its home, device id and listening port.
struct Instance {
    // Syncthing's home for this computer: config.xml, keys and the out.log and err.log that start
    // appends to.
    QString home;
    // The directory Syncthing shares and the store is mirrored to.
    QString folder;
    // Device id printed by syncthing, written into the other instance's configuration.
    QString id;
    int port = 0;
    // The running `serve` process, null before start and after stop.
    std::unique_ptr<QProcess> process;

    // Derives both paths from `name` (for "a": root/a-syncthing and root/a-folder), generates a
    // configuration without a default folder, then reads back the device id; both instances must
    // be prepared before either is configured, since configure needs the other's id and port.
    void prepare(const QString& root, const QString& name) {
        home = root + QLatin1Char('/') + name + QStringLiteral("-syncthing");
        folder = root + QLatin1Char('/') + name + QStringLiteral("-folder");
        QDir().mkpath(folder);
        run({QStringLiteral("generate"), QStringLiteral("--home=") + home,
             QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")});
        id = run({QStringLiteral("serve"), QStringLiteral("--home=") + home,
                  QStringLiteral("--device-id")});
        port = freePort();
    }

    // Shares the folder with `other` only, over the loopback address, with everything that
    // would reach outside turned off.
    void configure(const Instance& other) {
        // Edits the config.xml that generate wrote as plain text and writes it back over itself.
        const QString path = home + QStringLiteral("/config.xml");
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QString xml = QString::fromUtf8(file.readAll());
        file.close();
        // Replaces an element's text when the element exists, else appends it before </options>;
        // for example set("relaysEnabled", "false") turns <relaysEnabled>true</relaysEnabled> into
        // <relaysEnabled>false</relaysEnabled>.
        auto set = [&](const char* tag, const QString& value) {
            // [^<]* matches text only, so only elements without child elements are replaced; %1
            // stands for the tag at both ends.
            const QRegularExpression element(QStringLiteral("<%1>[^<]*</%1>").arg(tag));
            const QString wanted = QStringLiteral("<%1>%2</%1>").arg(tag, value);
            if (xml.contains(element))
                xml.replace(element, wanted);
            else
                xml.replace(QStringLiteral("</options>"), wanted + QStringLiteral("</options>"));
        };
        set("listenAddress", QStringLiteral("tcp://127.0.0.1:%1").arg(port));
        set("globalAnnounceEnabled", QStringLiteral("false"));
        set("localAnnounceEnabled", QStringLiteral("false"));
        set("relaysEnabled", QStringLiteral("false"));
        set("natEnabled", QStringLiteral("false"));
        set("startBrowser", QStringLiteral("false"));
        set("urAccepted", QStringLiteral("-1"));
        set("autoUpgradeIntervalH", QStringLiteral("0"));
        set("crashReportingEnabled", QStringLiteral("false"));
        // Turns the GUI off only where the attribute is written exactly as enabled="true" right
        // after the tag name.
        xml.replace(QRegularExpression(QStringLiteral("<gui enabled=\"true\"")),
                    QStringLiteral("<gui enabled=\"false\""));
        // The folder lists this device and the other under the same folder id "quillet" on both
        // sides, which is what pairs the two folders; the other device gets a fixed loopback
        // address, so no discovery is needed. The first arg fills %1 to %3, the second fills %4
        // with the other's port.
        const QString shared =
            QStringLiteral("<folder id=\"quillet\" label=\"quillet\" path=\"%1\" "
                           "type=\"sendreceive\" rescanIntervalS=\"3600\" "
                           "fsWatcherEnabled=\"true\" fsWatcherDelayS=\"10\">"
                           "<device id=\"%2\"></device><device id=\"%3\"></device>"
                           "</folder>"
                           "<device id=\"%3\" name=\"other\" compression=\"metadata\" "
                           "introducer=\"false\"><address>tcp://127.0.0.1:%4</address>"
                           "</device>")
                .arg(folder, id, other.id)
                .arg(other.port);
        // Added as the last children of <configuration>.
        xml.replace(QStringLiteral("</configuration>"),
                    shared + QStringLiteral("</configuration>"));
        // Reopens with Truncate so the shorter or longer text fully replaces the old file.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(xml.toUtf8());
    }

    // Appends to the logs, so a restart after stop keeps the earlier output; waitForStarted only
    // waits for the process to launch, not for Syncthing to connect.
    void start() {
        process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
        process->setProcessEnvironment(env);
        process->setStandardOutputFile(home + QStringLiteral("/out.log"), QIODevice::Append);
        process->setStandardErrorFile(home + QStringLiteral("/err.log"), QIODevice::Append);
        process->start(QStringLiteral("syncthing"),
                       {QStringLiteral("serve"), QStringLiteral("--home=") + home,
                        QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                        QStringLiteral("--no-upgrade")});
        process->waitForStarted();
    }
    // Asks Syncthing to quit, kills it after 15 s, and clears the process so start can run again
    // and a second stop does nothing.
    void stop() {
        if (!process) return;
        process->terminate();
        if (!process->waitForFinished(15000)) process->kill();
        process.reset();
    }
};

// Counts files, hidden ones and those in subfolders included, whose path contains
// ".sync-conflict-", the marker in the names of Syncthing's conflict copies.
int conflictFiles(const QString& folder) {
    int found = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found += it.next().contains(QLatin1String(".sync-conflict-"));
    return found;
}

// Runs a local event loop for `ms`, so timers such as the checker and the stores' queued work keep
// running while the soak pauses; a sleep would stall them.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A change whose arrival at the other computer is timed.
struct Probe {
    int side = 0; // where it was made
    QUuid id;
    enum Kind { added, deleted, priority } kind = added;
    // For a priority probe, the value the other store must show.
    qint64 priorityValue = 0;
    // Started once the change is saved, so the time excludes the local save.
    QElapsedTimer since;
    // Minute of the soak the change was made in, counted from 0.
    int minute = 0;
};

} // namespace

int main(int argc, char** argv) {
    quillet::readLocalZoneOnce();
    QCoreApplication app(argc, argv);
    int seconds = 300, offlineSeconds = 120;
    // Random unless --seed is given; printed so a run's sequence of choices can be repeated.
    quint32 seed = QRandomGenerator::global()->generate();
    int snapshotEvery = 0; // the program's own when 0
    int paceMs = 150;      // between two changes, each made on the other side
    const QStringList args = app.arguments();
    // `i + 1 < size` lets each flag read its value; a flag given last is ignored, and a number
    // that does not parse becomes 0. --keep takes no value and is checked apart.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toInt();
        if (args[i] == QLatin1String("--offline-seconds")) offlineSeconds = args[i + 1].toInt();
        if (args[i] == QLatin1String("--seed")) seed = args[i + 1].toUInt();
        if (args[i] == QLatin1String("--snapshot-every")) snapshotEvery = args[i + 1].toInt();
        if (args[i] == QLatin1String("--pace")) paceMs = args[i + 1].toInt();
    }
    std::printf("syncthing soak: %d s both online, then %d s with b's Syncthing stopped; a change "
                "every %d ms; seed %u\n",
                seconds, offlineSeconds, paceMs, seed);
    QRandomGenerator random(seed);
    QTemporaryDir root;
    if (args.contains(QLatin1String("--keep"))) {
        root.setAutoRemove(false);
        std::printf("keeping %s (Syncthing's logs, both folders)\n", qPrintable(root.path()));
    }
    Instance st[2];
    st[0].prepare(root.path(), QStringLiteral("a"));
    st[1].prepare(root.path(), QStringLiteral("b"));
    // An empty device id means syncthing could not run; exit code 2 keeps this apart from a failed
    // soak, which returns 1.
    if (st[0].id.isEmpty() || st[1].id.isEmpty()) {
        std::printf("syncthing could not be set up\n");
        return 2;
    }
    // Both configured only after both were prepared, since each needs the other's id and port.
    st[0].configure(st[1]);
    st[1].configure(st[0]);
    for (Instance& instance : st)
        instance.start();

    // Side 0 keeps its store under root/a and side 1 under root/b, each mirrored to its own
    // instance's sync folder.
    std::unique_ptr<ModelContainer> stores[2];
    for (int side = 0; side < 2; ++side)
        stores[side] = makeContainer(root.filePath(side ? "b/Fernly.store" : "a/Fernly.store"),
                                     true, st[side].folder);
    // 0 leaves each mirror's own setting.
    if (snapshotEvery > 0)
        for (auto& store : stores)
            mirrorOf(*store)->setSnapshotEvery(snapshotEvery);

    // `alive` holds tasks this run added and has not deleted, `deleted` those it removed,
    // `touched` each task's last local change in ms since the epoch, and `done` a count per
    // operation, printed in name order.
    std::set<QUuid> alive, deleted;
    std::map<QUuid, qint64> touched;
    std::map<QString, int> done;
    std::vector<Probe> probes;
    std::vector<double> latencies;
    std::vector<int> latencyMinutes; // the minute of the soak each timed change was made in
    int counter = 0;
    auto context = [&](int side) -> ModelContext& { return stores[side]->mainContext(); };
    auto find = [&](int side, const QUuid& id) -> TaskPtr {
        for (const TaskPtr& t : context(side).tasks())
            if (t->id() == id) return t;
        return nullptr;
    };
    // Every 50 ms looks for each pending change in the other store: an addition arrives when the
    // task is there, a deletion when it is gone, a priority edit when the value matches. Arrivals
    // record seconds and minute; probes older than 10 minutes are dropped without a sample.
    QTimer checker;
    QObject::connect(&checker, &QTimer::timeout, [&] {
        for (auto it = probes.begin(); it != probes.end();) {
            const TaskPtr there = find(1 - it->side, it->id);
            const bool arrived = it->kind == Probe::added ? there != nullptr
                                 : it->kind == Probe::deleted
                                     ? there == nullptr
                                     : there && there->priority() == it->priorityValue;
            if (arrived) {
                latencies.push_back(double(it->since.elapsed()) / 1000.0);
                latencyMinutes.push_back(it->minute);
                it = probes.erase(it);
            } else if (it->since.elapsed() > 600000) {
                it = probes.erase(it);
            } else {
                ++it;
            }
        }
    });
    checker.start(50);

    QElapsedTimer soakClock;
    // Makes one random change on `side`: a roll of 0–39 adds (as does any roll when no known task
    // is visible here), 40–64 toggles, 65–87 edits the priority, 88–99 deletes.
    auto step = [&](int side) {
        ModelContext& here = context(side);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::vector<TaskPtr> mine;
        // Only tasks this run knows as alive and already present on this side; one added on the
        // other side shows up here only after it has crossed.
        for (const TaskPtr& t : here.tasks())
            if (alive.count(t->id())) mine.push_back(t);
        const TaskPtr some = mine.empty() ? nullptr : mine[random.bounded(quint32(mine.size()))];
        const quint32 roll = random.bounded(100u);
        Probe probe;
        probe.side = side;
        if (roll < 40 || !some) {
            auto task = std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(++counter));
            alive.insert(task->id());
            touched[task->id()] = now;
            here.insert(task);
            probe.id = task->id();
            probe.kind = Probe::added;
            ++done["add"];
        } else if (roll < 65) {
            // Toggles are counted but return before the save and the probe below, so they are
            // never timed.
            toggleTaskInStore(some, QDateTime::currentDateTime());
            touched[some->id()] = now;
            ++done["toggle"];
            return;
        } else if (roll < 88) {
            // Always gives another value: 10 becomes 1, 3 becomes 4.
            some->setPriority(some->priority() % 10 + 1);
            touched[some->id()] = now;
            probe.id = some->id();
            probe.kind = Probe::priority;
            probe.priorityValue = some->priority();
            ++done["priority"];
        } else {
            // `touched` is shared by both sides, so a task changed on either side in the last 3 s
            // is not deleted and this turn makes no change.
            if (now - touched[some->id()] < 3000) return; // see below: left alone a while
            alive.erase(some->id());
            deleted.insert(some->id());
            here.remove(some);
            probe.id = some->id();
            probe.kind = Probe::deleted;
            ++done["delete"];
        }
        // An earlier probe for the same task is dropped, since the newer change now decides what
        // arrives.
        here.save();
        // A later change of the same task settles what the earlier one's probe waits for.
        probes.erase(std::remove_if(probes.begin(), probes.end(),
                                    [&](const Probe& p) { return p.id == probe.id; }),
                     probes.end());
        probe.since.start();
        // A change made 130 s in gets minute 2, printed below as minute 3.
        probe.minute = int(soakClock.elapsed() / 60000);
        probes.push_back(std::move(probe));
    };

    QElapsedTimer clock;
    clock.start();
    soakClock.start();
    int turn = 0;
    // Turns alternate, even ones on a and odd ones on b, one change every paceMs.
    while (clock.elapsed() < qint64(seconds) * 1000) {
        step(turn++ % 2);
        wait(paceMs);
    }
    // Only samples up to here are reported; later ones would include waiting for b's Syncthing.
    const size_t onlineSamples = latencies.size();
    if (offlineSeconds > 0) {
        st[1].stop();
        probes.clear(); // crossing needs b's Syncthing back: not a measure of the mirror
        clock.restart();
        while (clock.elapsed() < qint64(offlineSeconds) * 1000) {
            step(turn++ % 2);
            wait(paceMs);
        }
        // Probes made while b was offline are dropped before the restart, so their crossing is
        // never timed.
        probes.clear();
        st[1].start();
    }

    // Everything settles: both stores hold the same tasks.
    auto describe = [&](int side) {
        QStringList lines;
        for (const TaskPtr& t : context(side).tasks())
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(t->id().toString(), t->title(), QString::number(t->priority()),
                              QString::number(t->isDone()));
        lines.sort();
        return lines;
    };
    QElapsedTimer settle;
    settle.start();
    // Polls every 200 ms for at most 300 s until both stores describe alike.
    while (settle.elapsed() < 300000 && describe(0) != describe(1))
        wait(200);
    const double settledAfter = double(settle.elapsed()) / 1000.0;
    wait(3000);

    // Counted on each side, so a task missing from both stores adds 2 to `lost`; `unknown` counts
    // ids this run never made.
    int lost = 0, duplicated = 0, resurrected = 0, unknown = 0;
    for (int side = 0; side < 2; ++side) {
        std::map<QUuid, int> count;
        for (const TaskPtr& t : context(side).tasks())
            ++count[t->id()];
        for (const QUuid& id : alive)
            lost += count[id] == 0;
        for (const auto& [id, n] : count) {
            duplicated += n > 1;
            resurrected += deleted.count(id) > 0;
            unknown += !alive.count(id) && !deleted.count(id);
        }
    }
    const int conflicts = conflictFiles(st[0].folder) + conflictFiles(st[1].folder);
    int operations = 0;
    for (const auto& [kind, n] : done) {
        std::printf("  %-10s %d\n", qPrintable(kind), n);
        operations += n;
    }
    std::printf("operations %d, tasks alive %zu, deleted %zu\n", operations, alive.size(),
                deleted.size());
    // Compared again after the extra 3 s wait.
    const bool agree = describe(0) == describe(1);
    std::printf("stores agree: %s (settled %.1f s after the end)\n", agree ? "yes" : "NO",
                settledAfter);
    std::printf("lost %d, duplicated %d, resurrected %d, unknown %d, conflict files %d\n", lost,
                duplicated, resurrected, unknown, conflicts);
    if (!latencies.empty()) {
        // Online-phase samples only; latencyMinutes shares their indexes.
        std::vector<double> online(latencies.begin(), latencies.begin() + long(onlineSamples));
        std::printf("change to the other store: median %.2f s, max %.2f s (%zu changes timed)\n",
                    online.empty() ? 0.0 : bench::median(online),
                    online.empty() ? 0.0 : *std::max_element(online.begin(), online.end()),
                    online.size());
        // Grouped by the minute each change was made in, to show whether crossing slows as the
        // soak goes on.
        std::map<int, std::vector<double>> byMinute;
        for (size_t i = 0; i < onlineSamples; ++i)
            byMinute[latencyMinutes[i]].push_back(latencies[i]);
        for (auto& [minute, values] : byMinute)
            std::printf("  changes made in minute %d: median %.2f s, max %.2f s (%zu)\n",
                        minute + 1, bench::median(values),
                        *std::max_element(values.begin(), values.end()), values.size());
    }
    // Stores are closed before Syncthing stops.
    stores[0].reset();
    stores[1].reset();
    for (Instance& instance : st)
        instance.stop();
    // Exits 0 only when nothing was lost, duplicated or resurrected, no conflict file exists and
    // the stores agree; `unknown` is printed but does not affect the result.
    return lost + duplicated + resurrected + conflicts == 0 && agree ? 0 : 1;
}
