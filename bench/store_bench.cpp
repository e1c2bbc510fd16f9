// For each size of history named on the command line (five-year by default, or 50k; see
// five_year_store.h) builds a store, then prints the time to open and load everything, the time
// to save one changed field, the time to take in one change another connection committed, how
// long autosave leaves the first of a steady burst of changes out of the file, how many
// quillet-action toggles four parallel writers make per second on a copy of that store (and that
// none was lost), and peak memory.
#include "bench_timing.h"
#include "five_year_store.h"
#include "model/calendar.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace quillet;
using bench::median;

namespace {

// Changes one task's title every `everyMs` and returns the time from the first change until
// another connection reads it from the file (autosave on, as in the window).
double firstChangeInFileMs(ModelContext& ctx, const QString& path, int everyMs) {
    constexpr int giveUpMs = 10000;
    const TaskPtr task = ctx.tasks().front();
    const QString marker = QStringLiteral("burst %1").arg(QDateTime::currentMSecsSinceEpoch());
    Database reader(path, Database::Mode::ReadOnly);
    auto inFile = [&] {
        Statement title(reader, "SELECT ZTITLE FROM ZTODOTASK WHERE Z_PK = ?");
        title.bind(1, task->persistentId());
        return title.step() && title.text(0).startsWith(marker);
    };
    QElapsedTimer timer;
    timer.start();
    qint64 nextChange = 0;
    for (int n = 0; timer.elapsed() < giveUpMs; ++n) {
        if (timer.elapsed() >= nextChange) {
            task->setTitle(marker + QStringLiteral(" #%1").arg(n));
            nextChange += everyMs;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (inFile()) return double(timer.nsecsElapsed()) / 1e6;
        QThread::msleep(5);
    }
    return -1;
}

struct ToggleRate {
    double perSecond = 0;
    bool allCounted = false;
};

// Runs `each` toggle-task and `each` toggle-daily runs of quillet-action from each of `writers`
// parallel writers on the store at storeURL(), a copy of `ctx`'s store, and checks the outcome
// against the parity of the toggles.
ToggleRate parallelActionToggles(ModelContext& ctx, Database& db, int writers, int each) {
    const QString action =
        QCoreApplication::applicationDirPath() + QStringLiteral("/quillet-action");
    const QString target = storeURL();
    QDir().mkpath(QFileInfo(target).absolutePath());
    for (const char* suffix : {"", "-wal", "-shm"}) // the copy of an earlier size
        QFile::remove(target + QLatin1String(suffix));
    Statement copy(db, "VACUUM INTO ?");
    copy.bind(1, target);
    copy.step();
    const TaskPtr task = ctx.tasks().front();
    const DailyPtr daily = ctx.dailies().front();
    const QDateTime today = startOfDay(QDateTime::currentDateTime());
    auto state = [&] {
        auto c = std::make_unique<ModelContainer>(target);
        int marks = 0;
        for (const CheckPtr& check : c->mainContext().checks())
            marks += check->dailyID() == daily->id() && sameInstant(check->day(), today);
        return std::pair<bool, int>(c->mainContext().tasks().front()->isDone(), marks);
    };
    const auto before = state();
    const QString taskID = task->id().toString(QUuid::WithoutBraces);
    const QString dailyID = daily->id().toString(QUuid::WithoutBraces);

    std::vector<std::unique_ptr<QProcess>> running;
    running.resize(size_t(writers));
    std::vector<int> started(size_t(writers), 0);
    bool failed = false;
    QElapsedTimer timer;
    timer.start();
    for (bool busy = true; busy;) {
        busy = false;
        for (size_t w = 0; w < running.size(); ++w) {
            auto& process = running[w];
            if (process && process->state() != QProcess::NotRunning) {
                process->waitForFinished(2);
                busy = true;
                continue;
            }
            if (process)
                failed = failed || process->exitStatus() != QProcess::NormalExit ||
                         process->exitCode() != 0;
            if (started[w] == 2 * each) continue;
            const bool taskTurn = started[w]++ % 2 == 0;
            process = std::make_unique<QProcess>();
            process->start(
                action, {taskTurn ? QStringLiteral("toggle-task") : QStringLiteral("toggle-daily"),
                         taskTurn ? taskID : dailyID});
            busy = true;
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const auto after = state();
    const bool odd = (writers * each) % 2 == 1;
    const bool expectedDone = before.first != odd;
    const int expectedMarks = odd ? (before.second ? 0 : 1) : before.second;
    return {2.0 * writers * each / seconds,
            !failed && after.first == expectedDone && after.second == expectedMarks};
}

// The times `ctx` takes to notice and take in one change that another connection committed to
// its store at `path`: an edit, an addition and a deletion in turn, `rounds` of each (in that
// order within each kind).
std::array<std::vector<double>, 3> takeInOtherCommits(ModelContext& ctx, const QString& path,
                                                      int rounds) {
    ModelContainer other(path);
    ModelContext& writer = other.mainContext();
    writer.setWatching(false);
    writer.setAutosaveDelay(0);
    ctx.setWatching(false); // only the timed looks take in the changes
    std::array<std::vector<double>, 3> times;
    QElapsedTimer timer;
    for (int i = 0; i < 3 * rounds; ++i) {
        const size_t at = size_t(i) * 131 % writer.tasks().size();
        switch (i % 3) {
        case 0:
            writer.tasks()[at]->setTitle(QStringLiteral("Edited elsewhere %1").arg(i));
            break;
        case 1:
            writer.insert(std::make_shared<TodoTask>(QStringLiteral("Added elsewhere %1").arg(i)));
            break;
        case 2:
            writer.remove(writer.tasks()[at]);
            break;
        }
        writer.save();
        timer.restart();
        const bool changed = ctx.refresh();
        times[size_t(i % 3)].push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!changed) std::printf("a change from another connection was NOT taken in\n");
    }
    ctx.setWatching(true);
    return times;
}

// Prints the figures of one size; returns whether no toggle was lost.
bool benchSize(const bench::HistorySize& size) {
    bench::printSize(size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fernly.store"));
    {
        auto container = std::make_unique<ModelContainer>(path);
        container->mainContext().setAutosaveDelay(0);
        bench::fillHistory(container->mainContext(), size);
    }

    QElapsedTimer timer;
    timer.start();
    auto container = std::make_unique<ModelContainer>(path);
    auto& ctx = container->mainContext();
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    ctx.setAutosaveDelay(0);

    double saveMs = 1e9;
    for (int round = 0; round < 20; ++round) {
        const TaskPtr& task = ctx.tasks()[size_t(round * 97)];
        task->setPriority(task->priority() % 10 + 1); // always another value

        timer.restart();
        ctx.save();
        saveMs = std::min(saveMs, double(timer.nsecsElapsed()) / 1e6);
    }

    constexpr int mergeRounds = 20;
    const auto merges = takeInOtherCommits(ctx, path, mergeRounds);
    std::vector<double> allMerges;
    for (const auto& kind : merges)
        allMerges.insert(allMerges.end(), kind.begin(), kind.end());

    ctx.setAutosaveDelay(ModelContext::defaultAutosaveDeadlineMs);
    double burstMs = 0;
    for (int round = 0; round < 5; ++round)
        burstMs = std::max(burstMs, firstChangeInFileMs(ctx, path, 100));

    rusage usage{}; // before the toggles below open further copies of the store
    getrusage(RUSAGE_SELF, &usage);
    constexpr int writers = 4;
    constexpr int togglesEach = 25;
    const ToggleRate rate = parallelActionToggles(ctx, container->database(), writers, togglesEach);

    std::printf("records: %zu tasks, %zu dailies, %zu checks\n", ctx.tasks().size(),
                ctx.dailies().size(), ctx.checks().size());
    std::printf("open and load: %.1f ms (aim <= 60 ms)\n", openMs);
    std::printf("save one changed field: %.2f ms (best of 20; aim <= 5 ms)\n", saveMs);
    std::printf("take in one change another connection committed: median %.2f ms, max %.2f ms "
                "of %zu (aim <= 2 ms); medians: edit %.2f ms, addition %.2f ms, deletion %.2f "
                "ms\n",
                median(allMerges), *std::max_element(allMerges.begin(), allMerges.end()),
                allMerges.size(), median(merges[0]), median(merges[1]), median(merges[2]));
    std::printf("first of a burst of changes (one every 100 ms) in the file after: %.0f ms "
                "(worst of 5; aim <= 1000 ms)\n",
                burstMs);
    std::printf("quillet-action toggles with %d parallel writers: %.1f per second (%s)\n", writers,
                rate.perSecond, rate.allCounted ? "none lost" : "LOST UPDATES OR FAILED RUNS");
    std::printf("peak memory of the process so far: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return rate.allCounted;
}

} // namespace

int main(int argc, char** argv) {
    readLocalZoneOnce(); // as the program does
    QTemporaryDir home;  // the data folder of this run and of the quillet-action runs it starts
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillet"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
    bool allCounted = true;
    for (const bench::HistorySize& size : bench::sizesFromArgs(argc, argv))
        allCounted = benchSize(size) && allCounted;
    return allCounted ? 0 : 1;
}
