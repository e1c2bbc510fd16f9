// Cold start of the program beside a bare Qt window, under a private X server (Xvfb) that this
// bench starts and stops. For each store (empty, five-year, 50k) and each round, the bare window
// and the program run one after the other (the order flips every round), each with a fresh
// HOME and XDG folders holding a copy of the store. Prints medians and ratios of:
//   - exec to first frame: from just before the process is spawned to the first DAMAGE event
//     (X Damage extension, report level NonEmpty) on a mapped top-level window of the run, i.e.
//     the first pixels the program puts into its window;
//   - peak memory: VmHWM of /proc/PID/status once the process has gone idle;
//   - busy until: when the process last used CPU before going idle (its start-up work in all);
//   - with --idle [SECONDS] (60 by default): CPU time (utime + stime of /proc/PID/stat) and
//     wake-ups (context switches of its threads, /proc/PID/task/*/status) over that long with
//     the window open and nothing happening, in the first round.
// Usage: start_bench [--rounds N] [--idle [SECONDS]] [--stores empty,five-year,50k,title-5mb]
//                    [--baseline PROGRAM] [--sync-peer RECORDS]
// (title-Nmb: one task of today with a title of N MB.)
// --baseline sets another build of the program (run with the same store) in the bare window's
// place, for comparing two builds side by side. --sync-peer turns sync on, through a sync folder
// in which another computer left a snapshot of that many tasks.
#include "bench_process.h"
#include "bench_timing.h"
#include "damage_server.h"
#include "five_year_store.h"
#include "model/local_zone.h"
#include "model/todo_task.h"
#include "platform/mirror_folder.h"
#include "platform/mirror_version.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

using namespace quillet;
using bench::nowMs;
using bench::spawn;
using bench::stop;

namespace {

constexpr int defaultRounds = 15;
constexpr int defaultIdleSeconds = 60;
// How long the first frame may take before the run counts as failed.
constexpr double frameTimeoutMs = 30000;
// A process counts as idle once its CPU time has not moved for this long.
constexpr double settleQuietMs = 400;
constexpr double settlePollMs = 20;
constexpr double settleCapMs = 15000;
const char* const screenGeometry = "1400x900x24";

[[noreturn]] void fail(const QString& why) {
    bench::fail("start_bench", why);
}

// utime + stime of the whole process, in milliseconds; -1 when it is gone.
double cpuMs(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = file.readAll();
    const int close = line.lastIndexOf(')'); // the command name may hold blanks
    if (close < 0) return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields after the name start at field 3 (state); utime is field 14, stime field 15.
    if (fields.size() < 13) return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// A "Name:  value kB" line of /proc/PID/status (or of one of its threads), as a number.
double statusField(const QString& path, const QByteArray& name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toDouble();
    return -1;
}

// Context switches of each thread of the process, by thread id: each is a wake-up or a
// preemption.
std::map<QString, double> switchesByThread(pid_t pid) {
    std::map<QString, double> counts;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = tasks.filePath(tid + QStringLiteral("/status"));
        counts[tid] = std::max(0.0, statusField(status, "voluntary_ctxt_switches")) +
                      std::max(0.0, statusField(status, "nonvoluntary_ctxt_switches"));
    }
    return counts;
}

// The context switches since `before` of the threads alive now (a thread that ended meanwhile
// is not counted).
double switchesSince(pid_t pid, const std::map<QString, double>& before) {
    double sum = 0;
    for (const auto& [tid, count] : switchesByThread(pid)) {
        const auto found = before.find(tid);
        sum += count - (found == before.end() ? 0 : found->second);
    }
    return sum;
}

// The private X server and a connection that watches its top-level windows.
class XServer : public bench::DamageServer {
public:
    XServer() : DamageServer("start_bench", screenGeometry) {}

    // Forgets the windows of the last run.
    void reset() {
        drain(0);
        windows_.clear();
        mapped_.clear();
        mapAt_.reset();
        frameAt_.reset();
    }

    // Handles the events that arrive within `waitMs`; returns when one arrived or time is up.
    void drain(double waitMs) {
        pollfd pfd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        if (waitMs > 0 && !hasQueued()) poll(&pfd, 1, int(std::max(1.0, waitMs)));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            handle(event);
            free(event);
        }
    }

    std::optional<double> mapAt() const { return mapAt_; }
    std::optional<double> frameAt() const { return frameAt_; }

private:
    bool hasQueued() {
        xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_);
        if (!event) return false;
        handle(event);
        free(event);
        return true;
    }

    void handle(xcb_generic_event_t* event) {
        const double at = nowMs();
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // Watched from its creation on, so no drawing after the map can be missed.
            const xcb_damage_damage_t damage = xcb_generate_id(connection_);
            xcb_damage_create(connection_, damage, created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection_);
            windows_.insert(created->window);
        } else if (type == XCB_MAP_NOTIFY) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (windows_.count(map->window)) {
                mapped_.insert(map->window);
                if (!mapAt_) mapAt_ = at;
            }
        } else if (type == damageEvent_) {
            auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (mapped_.count(damage->drawable) && !frameAt_) frameAt_ = at;
        }
        // Errors (a window gone before its damage was made) and other events: nothing to do.
    }

    std::set<xcb_window_t> windows_;
    std::set<xcb_window_t> mapped_;
    std::optional<double> mapAt_;
    std::optional<double> frameAt_;
};

struct Run {
    double frameMs = 0;
    double mapMs = 0;
    double busyMs = 0;
    double peakMiB = 0;
    double idleCpuMs = -1;
    double idleWakeups = -1;
};

struct Program {
    const char* name;
    QByteArray path;
};

// One launch of `program` with a fresh home holding a copy of `store` (none: no store file), and
// with sync on through a copy of `sync` when given.
Run launch(XServer& x, const Program& program, const QString& store, int idleSeconds,
           const QString& sync) {
    const bench::ThrowawayHome home("start_bench", store, sync);
    const std::vector<QByteArray> env = home.environment(x.display());
    x.reset();
    const double start = nowMs();
    const pid_t pid = spawn({program.path}, env);
    if (pid < 0) fail(QStringLiteral("can't start %1").arg(QString::fromLocal8Bit(program.path)));
    while (!x.frameAt()) {
        if (nowMs() - start > frameTimeoutMs || waitpid(pid, nullptr, WNOHANG) == pid) {
            stop(pid);
            fail(QStringLiteral("%1 showed no frame").arg(QLatin1String(program.name)));
        }
        x.drain(5);
    }
    Run run;
    run.frameMs = *x.frameAt() - start;
    run.mapMs = x.mapAt() ? *x.mapAt() - start : -1;

    // Busy until the CPU time stops moving.
    double lastCpu = cpuMs(pid), lastChange = nowMs();
    while (nowMs() - lastChange < settleQuietMs && nowMs() - start < settleCapMs) {
        x.drain(settlePollMs);
        const double cpu = cpuMs(pid);
        if (cpu != lastCpu) {
            lastCpu = cpu;
            lastChange = nowMs();
        }
    }
    run.busyMs = lastChange - start;
    run.peakMiB = statusField(QStringLiteral("/proc/%1/status").arg(pid), "VmHWM") / 1024.0;

    if (idleSeconds > 0) {
        const double cpu0 = cpuMs(pid);
        const auto switches0 = switchesByThread(pid);
        const double until = nowMs() + idleSeconds * 1000.0;
        while (nowMs() < until)
            x.drain(std::min(200.0, until - nowMs()));
        run.idleCpuMs = cpuMs(pid) - cpu0;
        run.idleWakeups = switchesSince(pid, switches0);
    }
    stop(pid);
    return run;
}

template <typename F> std::vector<double> pick(const std::vector<Run>& runs, F field) {
    std::vector<double> out;
    for (const Run& r : runs)
        out.push_back(field(r));
    return out;
}

// A sync folder in `folder` in which another computer left a snapshot of `records` tasks, which
// the program takes in at its start.
QString peerSyncFolder(const QString& folder, int records) {
    const QString sync = folder + QStringLiteral("/peer-sync");
    const QString peer = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<QByteArray> lines;
    lines.reserve(size_t(records));
    for (int i = 0; i < records; ++i) {
        const TodoTask task(QStringLiteral("Task from the other computer %1").arg(i), 1 + i % 10);
        RecordVersion version;
        version.name = QStringLiteral("t.") + task.id().toString(QUuid::WithoutBraces);
        version.entity = TodoTask::entity().number;
        for (size_t f = 0; f < TodoTask::entity().columns.size(); ++f)
            version.fields.push_back({fieldToJson(task.field(int(f))), {now, peer}});
        lines.push_back(encodeVersion(version));
    }
    const mirror_folder::FileName file{1, true};
    QDir().mkpath(sync);
    mirror_folder::writeWhole(sync + QLatin1Char('/') + mirror_folder::deviceFolderName(peer),
                              mirror_folder::fileName(file),
                              mirror_folder::encodeFile(peer, file, lines));
    return sync;
}

struct Store {
    QString name;
    QString path; // empty: no store file at all
    double frameGoal;
};

// A store holding one task of today whose title is `megabytes` long, as a file may bring one.
QString makeTitleStore(const QString& folder, int megabytes) {
    const QString path = folder + QStringLiteral("/title-%1mb.store").arg(megabytes);
    auto container = std::make_unique<ModelContainer>(path);
    container->mainContext().insert(
        std::make_shared<TodoTask>(QStringLiteral("x").repeated(qsizetype(megabytes) << 20), 5,
                                   QDate::currentDate().startOfDay()));
    container->mainContext().save();
    return path;
}

} // namespace

int main(int argc, char** argv) {
    readLocalZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    int rounds = defaultRounds, idleSeconds = 0, peerRecords = -1;
    QString baseline;
    QStringList wanted{QStringLiteral("empty"), QStringLiteral("five-year"), QStringLiteral("50k")};
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--idle")) {
            idleSeconds = defaultIdleSeconds;
            if (i + 1 < args.size() && args[i + 1].toInt() > 0) idleSeconds = args[++i].toInt();
        } else if (args[i] == QLatin1String("--stores") && i + 1 < args.size()) {
            wanted = args[++i].split(QLatin1Char(','));
        } else if (args[i] == QLatin1String("--baseline") && i + 1 < args.size()) {
            baseline = args[++i];
        } else if (args[i] == QLatin1String("--sync-peer") && i + 1 < args.size()) {
            peerRecords = std::max(0, args[++i].toInt());
        } else {
            std::fprintf(stderr, "usage: start_bench [--rounds N] [--idle [SECONDS]] "
                                 "[--stores empty,five-year,50k,title-5mb] "
                                 "[--baseline PROGRAM] [--sync-peer RECORDS]\n");
            return 2;
        }
    }

    const QString here = QCoreApplication::applicationDirPath();
    const Program bare{
        baseline.isEmpty() ? "bare" : "baseline",
        (baseline.isEmpty() ? here + QStringLiteral("/bare_window") : baseline).toLocal8Bit()};
    const Program quillet{"quillet", (here + QStringLiteral("/quillet")).toLocal8Bit()};
    QTemporaryDir folder;
    std::vector<Store> stores;
    for (const QString& name : wanted) {
        if (name == QLatin1String("empty"))
            stores.push_back({name, bench::makeStore(folder.path(), nullptr), 1.15});
        else if (name == QLatin1String(bench::fiveYears.name))
            stores.push_back({name, bench::makeStore(folder.path(), &bench::fiveYears), 1.4});
        else if (name == QLatin1String(bench::fiftyK.name))
            stores.push_back({name, bench::makeStore(folder.path(), &bench::fiftyK), 1.8});
        else if (name.startsWith(QLatin1String("title-")) && name.endsWith(QLatin1String("mb")))
            stores.push_back(
                {name, makeTitleStore(folder.path(), name.mid(6).chopped(2).toInt()), 1.4});
        else
            fail(QStringLiteral("unknown store %1").arg(name));
    }

    const QString sync = peerRecords >= 0 ? peerSyncFolder(folder.path(), peerRecords) : QString();

    XServer x;
    std::printf("start_bench: %d rounds; private Xvfb %s (%s); today %s\n", rounds,
                x.display().constData(), screenGeometry,
                qPrintable(QDate::currentDate().toString(Qt::ISODate)));
    std::printf("first frame = the first X Damage event (NonEmpty) on a mapped top-level window "
                "of the run,\n  timed from just before the spawn; bare = %s\n",
                baseline.isEmpty() ? "a bare Qt window of the same size"
                                   : qPrintable(QStringLiteral("the baseline ") + baseline));
    std::fflush(stdout);

    std::map<QString, std::vector<Run>> bareRuns, quilletRuns;
    for (int round = 0; round < rounds; ++round) {
        for (const Store& store : stores) {
            const int idle = round == 0 ? idleSeconds : 0;
            const QString bareStore = baseline.isEmpty() ? QString() : store.path;
            // Alternate which goes first, so neither always runs on a warmer machine.
            const QString bareSync = baseline.isEmpty() ? QString() : sync;
            if (round % 2 == 0) {
                bareRuns[store.name].push_back(launch(x, bare, bareStore, idle, bareSync));
                quilletRuns[store.name].push_back(launch(x, quillet, store.path, idle, sync));
            } else {
                quilletRuns[store.name].push_back(launch(x, quillet, store.path, idle, sync));
                bareRuns[store.name].push_back(launch(x, bare, bareStore, idle, bareSync));
            }
        }
        std::fprintf(stderr, "round %d/%d done\n", round + 1, rounds);
        std::fflush(stderr);
    }

    std::printf("\n%-10s %9s %9s %6s %6s | %8s %8s %6s | %9s %9s | %9s\n", "store", "bare ms",
                "quillet", "ratio", "goal", "bare MiB", "quillet", "ratio", "mapped ms", "busy ms",
                "min..max");
    for (const Store& store : stores) {
        const auto& b = bareRuns[store.name];
        const auto& q = quilletRuns[store.name];
        const auto frame = [](const Run& r) { return r.frameMs; };
        const auto peak = [](const Run& r) { return r.peakMiB; };
        const double bf = bench::median(pick(b, frame)), qf = bench::median(pick(q, frame));
        const double bm = bench::median(pick(b, peak)), qm = bench::median(pick(q, peak));
        const auto qFrames = pick(q, frame);
        std::printf("%-10s %9.1f %9.1f %6.2f %6.2f | %8.1f %8.1f %6.2f | %9.1f %9.1f | "
                    "%.0f..%.0f\n",
                    qPrintable(store.name), bf, qf, qf / bf, store.frameGoal, bm, qm, qm / bm,
                    bench::median(pick(q, [](const Run& r) { return r.mapMs; })),
                    bench::median(pick(q, [](const Run& r) { return r.busyMs; })),
                    *std::min_element(qFrames.begin(), qFrames.end()),
                    *std::max_element(qFrames.begin(), qFrames.end()));
    }
    std::fflush(stdout);
    std::printf("(medians; mapped and busy are Quillet's: when its window was mapped, and when "
                "it last used CPU before a %.0f ms quiet spell)\n",
                settleQuietMs);
    if (idleSeconds > 0) {
        std::printf("\nidle, %d s with the window open (first round):\n", idleSeconds);
        for (const Store& store : stores) {
            const Run& b = bareRuns[store.name].front();
            const Run& q = quilletRuns[store.name].front();
            std::printf("%-10s bare %6.0f ms CPU %6.0f wake-ups | quillet %6.0f ms CPU %6.0f "
                        "wake-ups\n",
                        qPrintable(store.name), b.idleCpuMs, b.idleWakeups, q.idleCpuMs,
                        q.idleWakeups);
        }
    }
    return 0;
}
