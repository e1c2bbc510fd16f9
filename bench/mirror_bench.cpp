// Times the mirror: one change pushed and pulled between two devices, and the first full
// upload and download, over a store of each size named on the command line (five-year by
// default, or 50k; see five_year_store.h); with "legacy", how long a start takes with an
// earlier build's 10 MB mirror file in the sync folder after it was taken in. The first upload runs
// while the event loop turns, as in the window, and the longest the loop went without turning
// meanwhile is the longest stall of the window's thread. Prints its figures; asserts nothing.
#include "bench_timing.h"
#include "five_year_store.h"
#include "model/local_zone.h"
#include "model/sqlite_handle.h"
#include "platform/cloud_mirror.h"
#include "platform/legacy_mirror.h"
#include "platform/mirror_version.h"
#include "platform/mirrored_container.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

using namespace quillet;

namespace {

double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

double time(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return msSince(timer);
}

void report(const char* what, const std::vector<double>& samples) {
    std::printf("%-48s median %7.2f ms   max %7.2f ms   (%zu runs)\n", what, bench::median(samples),
                *std::max_element(samples.begin(), samples.end()), samples.size());
}

// Until what other devices sent is in the store and the window's context, the event loop
// turning meanwhile as in the window.
void takenIn(ModelContainer& container) {
    while (mirrorOf(container)->isTakingIn())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Returns whether the two devices agree in the end.
bool benchSize(const bench::HistorySize& size) {
    bench::printSize(size);
    QTemporaryDir dir;
    const QString cloud = dir.filePath(QStringLiteral("cloud"));
    const QString storeA = dir.filePath(QStringLiteral("a/Fernly.store"));
    const QString storeB = dir.filePath(QStringLiteral("b/Fernly.store"));

    {
        auto local = std::make_unique<ModelContainer>(storeA);
        std::printf("building the store: %.0f ms\n",
                    time([&] { bench::fillHistory(local->mainContext(), size); }));
        // For comparison: the same kind of save without mirroring.
        auto& context = local->mainContext();
        std::vector<double> plain;
        for (int i = 0; i < 30; ++i) {
            context.tasks()[size_t(i * 37)]->setTitle(QStringLiteral("Plain %1").arg(i));
            plain.push_back(time([&] { context.save(); }));
        }
        report("save one change without mirroring", plain);
    }

    // The first upload: the store opens with sync on (as turning sync on reopens it) and the
    // mirror sends on its own thread while the event loop turns; one edit is made meanwhile.
    QElapsedTimer upload;
    upload.start();
    std::unique_ptr<ModelContainer> a = makeContainer(storeA, true, cloud);
    const double starting = msSince(upload);
    double longestStall = 0;
    {
        QEventLoop loop;
        QTimer tick;
        QElapsedTimer sinceTick;
        sinceTick.start();
        bool edited = false;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, msSince(sinceTick));
            sinceTick.restart(); // what this turn does counts towards the next gap
            if (!edited && msSince(upload) > 100) { // a change while the upload runs
                a->mainContext().tasks()[7]->setTitle(QStringLiteral("Edited during the upload"));
                a->mainContext().save();
                edited = true;
            }
            if (!mirrorOf(*a)->isSending()) loop.quit();
        });
        tick.start(1);
        loop.exec();
    }
    const double uploaded = msSince(upload);
    std::unique_ptr<ModelContainer> b;
    double downloadOpened = 0;
    const double downloaded = time([&] {
        downloadOpened = time([&] { b = makeContainer(storeB, true, cloud); });
        takenIn(*b);
    });
    std::printf("records on the new device: %zu tasks, %zu dailies, %zu checks\n",
                b->mainContext().tasks().size(), b->mainContext().dailies().size(),
                b->mainContext().checks().size());

    // The new device compares its rows with what it took in, on its thread: let it finish.
    while (mirrorOf(*b)->isSending())
        QThread::msleep(1);
    auto& here = a->mainContext();
    auto& there = b->mainContext();
    here.setAutosaveDelay(0);
    there.setAutosaveDelay(0);
    here.setWatching(false);
    there.setWatching(false);
    std::vector<double> push, delivered, pull, idle;
    for (int i = 0; i < 30; ++i) {
        // Alternate an edit, an insertion and a deletion.
        switch (i % 3) {
        case 0:
            here.tasks()[size_t(i * 37)]->setTitle(QStringLiteral("Edited %1").arg(i));
            break;
        case 1:
            here.insert(std::make_shared<TodoTask>(QStringLiteral("Added %1").arg(i)));
            break;
        case 2:
            here.remove(here.tasks()[size_t(i * 41)]);
            break;
        }
        // The save marks the change; the mirror's thread writes it to the mirror.
        QElapsedTimer sending;
        sending.start();
        push.push_back(time([&] { here.save(); }));
        while (mirrorOf(*a)->isSending())
            QThread::usleep(50);
        delivered.push_back(msSince(sending));
        pull.push_back(time([&] {
            mirrorOf(*b)->syncNow();
            takenIn(*b);
        }));
        idle.push_back(time([&] {
            mirrorOf(*b)->syncNow();
            takenIn(*b);
        }));
    }
    // A change that another program (a system action) writes into the store file: found by
    // comparing every row, then sent.
    std::vector<double> outside;
    for (int i = 0; i < 10; ++i) {
        {
            auto action = std::make_unique<ModelContainer>(storeA);
            action->mainContext().tasks()[size_t(i * 53)]->setPriority(1 + i % 10);
            action->mainContext().save();
        }
        outside.push_back(time([&] {
            mirrorOf(*a)->syncNow();
            while (mirrorOf(*a)->isSending()) // compared and sent on the mirror's thread
                QThread::usleep(100);
        }));
        mirrorOf(*b)->syncNow();
        takenIn(*b);
    }
    // Both devices hold the same tasks with the same priorities (matched by id: the order of
    // a device's records follows the order it took them in).
    here.refresh(); // the other program's changes, into this window
    std::map<QUuid, qint64> priorities;
    for (const TaskPtr& t : there.tasks())
        priorities[t->id()] = t->priority();
    bool same = here.tasks().size() == there.tasks().size();
    for (const TaskPtr& t : here.tasks()) {
        const auto found = priorities.find(t->id());
        same = same && found != priorities.end() && found->second == t->priority();
    }
    const bool editArrived =
        std::any_of(there.tasks().begin(), there.tasks().end(), [](const TaskPtr& t) {
            return t->title() == QLatin1String("Edited during the upload");
        });
    report("push one change (the save, window's thread)", push);
    report("  until it is in the mirror, on the disk", delivered);
    report("pull one change (take in + merge)", pull);
    report("look with nothing new", idle);
    report("send another program's change (compare + send)", outside);
    std::printf("first full upload, in all:                      %8.0f ms\n", uploaded);
    std::printf("  opening the store with it (reading every record):  %5.1f ms\n", starting);
    std::printf("  longest stall of the window's thread after it:     %5.1f ms\n", longestStall);
    std::printf("first full download (a new device opens):       %8.0f ms\n", downloaded);
    std::printf("  opening the store with it (until the window can show): %5.1f ms\n",
                downloadOpened);
    std::printf("devices agree on every task: %s; the edit made during the upload "
                "arrived: %s\n",
                same ? "yes" : "NO", editArrived ? "yes" : "NO");
    return same && editArrived;
}

// An earlier build's mirror file of about `bytes`, of tasks under random names.
void writeLegacyMirror(const QString& path, qint64 bytes) {
    Database db(path, Database::Mode::ReadWriteCreate);
    db.exec("CREATE TABLE mirror_info (key TEXT PRIMARY KEY, value);"
            "CREATE TABLE records (name TEXT PRIMARY KEY, entity INTEGER NOT NULL, "
            "modified INTEGER NOT NULL, author TEXT NOT NULL, deleted INTEGER NOT NULL, "
            "fields BLOB, seq INTEGER NOT NULL);"
            "CREATE INDEX records_by_seq ON records (seq);"
            "CREATE TABLE history (seq INTEGER PRIMARY KEY, tag TEXT NOT NULL);"
            "INSERT INTO mirror_info VALUES ('format', 1);"
            "INSERT INTO history VALUES (0, 'start');");
    const Entity& entity = TodoTask::entity();
    for (qint64 seq = 0; QFileInfo(path).size() < bytes;) {
        Transaction transaction(db);
        for (int i = 0; i < 1000; ++i) {
            TodoTask task(QStringLiteral("Old task %1 with a title of some length").arg(++seq), 5);
            QJsonObject fields;
            for (size_t c = 0; c < entity.columns.size(); ++c)
                fields.insert(QLatin1String(entity.columns[c].name),
                              fieldToJson(task.field(int(c))));
            Statement insert(db, "INSERT INTO records VALUES (?, ?, 1000, 'old', 0, ?, ?)");
            insert.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces));
            insert.bind(2, qint64(entity.number));
            insert.bind(3, QJsonDocument(fields).toJson(QJsonDocument::Compact));
            insert.bind(4, seq);
            insert.step();
        }
        transaction.commit();
    }
}

// A store with sync on whose folder holds an earlier build's 10 MB mirror file, taken in at
// the first start: how long each later start takes, and what reading the file costs.
void benchLegacyMirror() {
    QTemporaryDir dir;
    const QString cloud = dir.filePath(QStringLiteral("cloud"));
    const QString store = dir.filePath(QStringLiteral("a/Fernly.store"));
    QDir().mkpath(cloud);
    const QString legacy = cloud + QStringLiteral("/mirror.sqlite");
    writeLegacyMirror(legacy, 10 * 1024 * 1024);
    std::printf("== an earlier build's mirror file of %.1f MB\n",
                double(QFileInfo(legacy).size()) / (1024 * 1024));
    const double first = time([&] {
        auto a = makeContainer(store, true, cloud);
        while (mirrorOf(*a)->isSending())
            QThread::msleep(1);
    });
    std::printf("first start, taking it in (and sending it all):   %8.0f ms\n", first);
    std::vector<double> starts, without, reads;
    for (int i = 0; i < 10; ++i) {
        starts.push_back(time([&] { makeContainer(store, true, cloud); }));
        without.push_back(time([&] { makeContainer(store, false, cloud); }));
        reads.push_back(time([&] { readLegacyMirror(cloud); }));
    }
    report("a later start with sync on", starts);
    report("  the same start with sync off", without);
    report("reading the old file once", reads);
}

} // namespace

int main(int argc, char** argv) {
    quillet::readLocalZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    if (argc == 2 && !std::strcmp(argv[1], "legacy")) {
        benchLegacyMirror();
        return 0;
    }
    bool agree = true;
    for (const bench::HistorySize& size : bench::sizesFromArgs(argc, argv))
        agree = benchSize(size) && agree;
    return agree ? 0 : 1;
}
