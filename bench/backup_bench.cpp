// Times a backup and a restore of a store as large as five years of use: 15,000 tasks,
// 10 dailies and 18,000 checks.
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

void fill(const QString& path) {
    auto container = std::make_unique<ModelContainer>(path);
    bench::fillFiveYears(container->mainContext());
}

} // namespace

int main(int argc, char** argv) {
    quillet::readLocalZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("Fernly.store"));
    const QString folder = dir.filePath(QStringLiteral("Backups"));
    fill(store);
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
