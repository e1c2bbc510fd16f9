// Times a backup and a restore at launch of a store of each size named on the command line
// (five-year by default, or 50k; see five_year_store.h).
#include "five_year_store.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "services/backup.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace quillet;

namespace {

void fill(const QString& path, const bench::HistorySize& size) {
    auto container = std::make_unique<ModelContainer>(path);
    bench::fillHistory(container->mainContext(), size);
}

void benchSize(const bench::HistorySize& size) {
    bench::printSize(size);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("Fernly.store"));
    const QString folder = dir.filePath(QStringLiteral("Backups"));
    fill(store, size);
    auto live = std::make_unique<ModelContainer>(store);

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
    std::printf("store: %zu tasks, %zu dailies, %zu checks\n", ctx.tasks().size(),
                ctx.dailies().size(), ctx.checks().size());
    std::printf("Backup::make          worst of %d: %lld ms (goal at five-year: 300 ms)\n", runs,
                static_cast<long long>(worstMake));
    std::printf("restore at launch     worst of %d: %lld ms (goal at five-year: 300 ms)\n", runs,
                static_cast<long long>(worstRestore));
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
