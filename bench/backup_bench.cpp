// Times a backup and a restore of a store as large as five years of use: 15,000 tasks,
// 10 dailies and 18,000 checks.
#include "app/backup.h"
#include "model/model_container.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace quillet;

namespace {

void fill(const QString& path) {
    auto container = makeContainer(path, false);
    auto& ctx = container->mainContext();
    const QDateTime start(QDate(2020, 1, 6), QTime(9, 0));
    for (int i = 0; i < 15000; ++i) {
        const QDateTime day = QDate(2020, 1, 6).addDays(i / 8).startOfDay();
        auto task = std::make_shared<TodoTask>(QStringLiteral("Task number %1").arg(i), i % 10 + 1,
                                               i % 5 ? std::optional<QDateTime>(day) : std::nullopt,
                                               start.addSecs(i * 600));
        if (i % 3) task->setCompletedAt(day.addSecs(3600 * 17));
        ctx.insert(task);
    }
    DailyList dailies;
    for (int i = 0; i < 10; ++i) {
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Daily %1").arg(i), i, start);
        dailies.push_back(daily);
        ctx.insert(daily);
    }
    for (int i = 0; i < 18000; ++i)
        ctx.insert(std::make_shared<DailyCheck>(dailies[size_t(i % 10)]->id(),
                                                QDate(2020, 1, 6).addDays(i / 10).startOfDay()));
    ctx.save();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("Fernly.store"));
    const QString folder = dir.filePath(QStringLiteral("Backups"));
    fill(store);
    auto live = makeContainer(store, false);

    const int runs = 5;
    qint64 worstMake = 0;
    QString made;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        made = Backup::make(store, folder, QDateTime::currentDateTime().addDays(i));
        worstMake = std::max(worstMake, timer.elapsed());
    }

    qint64 worstRestore = 0;
    for (int i = 0; i < runs; ++i) {
        QFile::copy(made, Backup::stagingPath(store));
        QElapsedTimer timer;
        timer.start();
        Backup::finishPendingRestore(live->mainContext(), store);
        worstRestore = std::max(worstRestore, timer.elapsed());
    }
    const auto& ctx = live->mainContext();
    // With TZ unset, glibc re-reads the zone file on every local-time conversion, which the
    // store does for each date it reads or writes.
    std::printf("TZ: %s\n",
                qEnvironmentVariableIsSet("TZ") ? qgetenv("TZ").constData() : "(unset)");
    std::printf("store: %zu tasks, %zu dailies, %zu checks\n", ctx.tasks().size(),
                ctx.dailies().size(), ctx.checks().size());
    std::printf("Backup::make          worst of %d: %lld ms (goal 300 ms)\n", runs,
                static_cast<long long>(worstMake));
    std::printf("restore at launch     worst of %d: %lld ms (goal 300 ms)\n", runs,
                static_cast<long long>(worstRestore));
    return 0;
}
