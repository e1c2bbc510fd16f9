// Builds a five-year store (15,000 tasks, 10 dailies, 18,000 checks), then prints the time to
// open and load everything, the time to save one changed field, and peak memory.
#include "model/model_container.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace quillet;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime"); // as the program does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Fernly.store"));
    const QDateTime start = QDateTime(QDate(2020, 1, 6), QTime(9, 0));
    {
        auto container = makeContainer(path, false);
        auto& ctx = container->mainContext();
        ctx.setAutosaveDelay(0);
        for (int i = 0; i < 15000; ++i) {
            const QDateTime day = QDate(2020, 1, 6).addDays(i / 8).startOfDay();
            auto task = std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i), 1 + i % 10,
                                                   day, start.addSecs(i * 600));
            if (i % 3) task->setCompletedAt(day.addSecs(3600 * 12));
            ctx.insert(task);
        }
        std::vector<DailyPtr> dailies;
        for (int d = 0; d < 10; ++d) {
            dailies.push_back(
                std::make_shared<DailyTask>(QStringLiteral("Daily %1").arg(d), d, start));
            ctx.insert(dailies.back());
        }
        for (int c = 0; c < 18000; ++c)
            ctx.insert(std::make_shared<DailyCheck>(
                dailies[size_t(c % 10)]->id(), QDate(2020, 1, 6).addDays(c / 10).startOfDay()));
        ctx.save();
    }

    QElapsedTimer timer;
    timer.start();
    auto container = makeContainer(path, false);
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
