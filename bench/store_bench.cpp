// Builds a five-year store (15,000 tasks, 10 dailies, 18,000 checks), then prints the time to
// open and load everything, the time to save one changed field, and peak memory.
#include "five_year_store.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace quillet;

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

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("records: %zu tasks, %zu dailies, %zu checks\n", ctx.tasks().size(),
                ctx.dailies().size(), ctx.checks().size());
    std::printf("open and load: %.1f ms (aim <= 60 ms)\n", openMs);
    std::printf("save one changed field: %.2f ms (best of 20; aim <= 5 ms)\n", saveMs);
    std::printf("peak memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
