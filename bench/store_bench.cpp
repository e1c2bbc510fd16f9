// Builds a five-year store (15,000 tasks, 10 dailies, 18,000 checks), then prints the time to
// open and load everything, the time to save one changed field, how long autosave leaves the
// first of a steady burst of changes out of the file, and peak memory.
#include "five_year_store.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>

using namespace quillet;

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

} // namespace

int main(int argc, char** argv) {
    readLocalZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fernly.store"));
    {
        auto container = std::make_unique<ModelContainer>(path);
        container->mainContext().setAutosaveDelay(0);
        bench::fillFiveYears(container->mainContext());
    }

    QElapsedTimer timer;
    timer.start();
    auto container = std::make_unique<ModelContainer>(path);
    auto& ctx = container->mainContext();
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    ctx.setAutosaveDelay(0);

    double saveMs = 1e9;
    for (int round = 0; round < 20; ++round) {
        ctx.tasks()[size_t(round * 97)]->setPriority(1 + round % 10);
        timer.restart();
        ctx.save();
        saveMs = std::min(saveMs, double(timer.nsecsElapsed()) / 1e6);
    }

    ctx.setAutosaveDelay(ModelContext::defaultAutosaveDeadlineMs);
    double burstMs = 0;
    for (int round = 0; round < 5; ++round)
        burstMs = std::max(burstMs, firstChangeInFileMs(ctx, path, 100));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("records: %zu tasks, %zu dailies, %zu checks\n", ctx.tasks().size(),
                ctx.dailies().size(), ctx.checks().size());
    std::printf("open and load: %.1f ms (aim <= 60 ms)\n", openMs);
    std::printf("save one changed field: %.2f ms (best of 20; aim <= 5 ms)\n", saveMs);
    std::printf("first of a burst of changes (one every 100 ms) in the file after: %.0f ms "
                "(worst of 5; aim <= 1000 ms)\n",
                burstMs);
    std::printf("peak memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
