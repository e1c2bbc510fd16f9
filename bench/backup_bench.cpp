// Times a backup and a restore at launch of a store of each size named on the command line
// (five-year by default, or 50k; see five_year_store.h). Each restore is applied as at a
// launch: to a container just opened on the store as the program opens it.
#include "five_year_store.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "services/backup.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace quillet;

namespace {

constexpr int runs = 7;
constexpr long long goalMs = 300; // at the five-year size

void fill(const QString& path, const bench::HistorySize& size) {
    auto container = std::make_unique<ModelContainer>(path);
    bench::fillHistory(container->mainContext(), size);
}

// This thread's processor time in ms: on a shared machine it moves less than the clock.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall-clock and processor time of one run.
struct Run {
    qint64 wallMs;
    double cpuMs;
};

template <typename F> Run timed(F&& work) {
    QElapsedTimer timer;
    const double cpuStart = cpuMs();
    timer.start();
    work();
    return {timer.elapsed(), cpuMs() - cpuStart};
}

void printTimes(const char* what, std::vector<Run> runs) {
    std::vector<qint64> wall;
    std::vector<double> cpu;
    std::printf("%-18s runs:", what);
    for (const Run& r : runs)
        std::printf(" %lld", static_cast<long long>(r.wallMs));
    std::printf(" ms\n");
    for (const Run& r : runs) {
        wall.push_back(r.wallMs);
        cpu.push_back(r.cpuMs);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-18s median %4lld ms, worst %4lld ms of %d (goal at five-year: %lld ms); "
                "processor time median %4.0f ms\n",
                what, static_cast<long long>(wall[wall.size() / 2]),
                static_cast<long long>(wall.back()), int(wall.size()), goalMs, cpu[cpu.size() / 2]);
}

void benchSize(const bench::HistorySize& size) {
    bench::printSize(size);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("Fernly.store"));
    const QString folder = dir.filePath(QStringLiteral("Backups"));
    fill(store, size);

    std::vector<Run> makeRuns;
    QString made;
    {
        auto live = std::make_unique<ModelContainer>(store); // the store is open meanwhile
        for (int i = 0; i < runs; ++i)
            makeRuns.push_back(timed([&] {
                made = Backup::make(store, folder, QDateTime::currentDateTime().addDays(i));
            }));
    }

    // Each restore starts from the same store: restored into again and again, its change log
    // would hold every row of every earlier run.
    const QString filled = dir.filePath(QStringLiteral("filled.store"));
    QFile::copy(store, filled); // the container is closed: the file holds every row
    std::vector<Run> restoreRuns;
    size_t tasks = 0, dailies = 0, checks = 0;
    for (int i = 0; i < runs; ++i) {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(store + QLatin1String(suffix));
        QFile::copy(filled, store);
        QFile::copy(made, Backup::stagingPath(store));
        // Opened as the program opens it: the history is still being read when the restore
        // starts, and the restore waits for it.
        auto live = std::make_unique<ModelContainer>(store, ModelContext::Loading::recentFirst);
        restoreRuns.push_back(
            timed([&] { Backup::finishPendingRestore(live->mainContext(), store); }));
        const auto& ctx = live->mainContext();
        tasks = ctx.tasks().size();
        dailies = ctx.dailies().size();
        checks = ctx.checks().size();
    }
    std::printf("after restore: %zu tasks, %zu dailies, %zu checks\n", tasks, dailies, checks);
    printTimes("Backup::make", makeRuns);
    printTimes("restore at launch", restoreRuns);
}

} // namespace

int main(int argc, char** argv) {
    quillet::readLocalZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    // With TZ unset, glibc re-reads the zone file on every local-time conversion, which the
    // store does for each date it reads or writes.
    std::printf("TZ: %s\n",
                qEnvironmentVariableIsSet("TZ") ? qgetenv("TZ").constData() : "(unset)");
    for (const bench::HistorySize& size : bench::sizesFromArgs(argc, argv))
        benchSize(size);
    return 0;
}
