/*
 * Runs two devices, each linked to its own folder, while a file-sync tool seeded from one random
 * value copies and removes files between the two folders. For 120 steps the devices take turns
 * adding, toggling, re-prioritising or deleting tasks and renaming the one daily, saving after
 * every step, while the sets alive and deleted and the map touched record what the end state must
 * be. The test then waits until both devices list the same contents and match that record, checks
 * again after a pause, and requires that the tool both copied and removed something.
 */
#include "file_sync_fixture.h"
#include "mirror_fixture.h"
#include "model/store_toggles.h"
#include <QRandomGenerator>
#include <map>
#include <set>

using namespace quillet;

namespace {

// Sorted, so devices holding the same records in a different order compare equal; each task gives
// id, title, priority and done state, each daily gives id, title and order.
QStringList contents(ModelContext& context) {
    QStringList lines;
    for (const TaskPtr& t : context.tasks())
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(t->id().toString(), t->title(), QString::number(t->priority()),
                          QString::number(t->isDone()));
    for (const DailyPtr& d : context.dailies())
        lines << QStringLiteral("daily %1 %2 %3")
                     .arg(d->id().toString(), d->title(), QString::number(d->order()));
    lines.sort();
    return lines;
}

} // namespace

// Two computers, each with a sync folder of its own that a file-sync tool keeps alike: files
// arrive late, in pieces, in any order, and go when their writer removes them.
class MirrorSyncToolTest : public QObject, public test::MirrorDevices {
    Q_OBJECT

private slots:
    void twoComputersThroughAFileSyncToolConvergeAndLoseNothing() {
        setUpDevices();
        const QString left = dir->filePath("left"), right = dir->filePath("right");
        QVERIFY(QDir().mkpath(left) && QDir().mkpath(right));
        pointLink("a", left);
        pointLink("b", right);
        // One seed drives both the step choices and the tool, and is printed so the failing
        // sequence can be named.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        test::FileSyncStandIn tool(left, right, seed);

        std::unique_ptr<ModelContainer> devices[2] = {open("a"), open("b")};
        for (auto& device : devices) {
            mirrorOf(*device)->setSnapshotEvery(4); // snapshots and removals while it runs
            test::sweepDuplicatesOf(device->mainContext());
        }
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Daily"), 0);
        devices[0]->mainContext().insert(daily);
        devices[0]->mainContext().save();

        std::set<QUuid> alive, deleted;
        std::map<QUuid, qint64> touched;
        int counter = 0;
        // Even steps act on device a and odd steps on b; the 25 ms wait at the end lets the
        // mirror's and the tool's timers run between steps.
        for (int step = 0; step < 120; ++step) {
            ModelContext& context = devices[step % 2]->mainContext();
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            std::vector<TaskPtr> mine;
            for (const TaskPtr& t : context.tasks())
                if (alive.count(t->id())) mine.push_back(t);
            const TaskPtr some =
                mine.empty() ? nullptr : mine[random.bounded(quint32(mine.size()))];
            const quint32 roll = random.bounded(100u);
            // An add is forced when this device holds no alive task yet, as on step 0 where mine
            // is empty, so the branches below never use a null some.
            if (roll < 40 || !some) {
                auto task = std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(++counter));
                alive.insert(task->id());
                touched[task->id()] = now;
                context.insert(task);
            } else if (roll < 60) {
                toggleTaskInStore(some, QDateTime::currentDateTime());
                touched[some->id()] = now;
            } else if (roll < 80) {
                some->setPriority(1 + random.bounded(10));
                touched[some->id()] = now;
            } else if (roll < 85) {
                // Device b may not have taken in the daily yet, in which case this step changes
                // nothing.
                if (!context.dailies().empty())
                    context.dailies()[0]->setTitle(QStringLiteral("Daily %1").arg(++counter));
            } else if (now - touched[some->id()] > 1500) {
                // Only tasks left alone a while: an edit saved after a deletion rightly
                // brings a task back, which this test's bookkeeping does not follow.
                alive.erase(some->id());
                deleted.insert(some->id());
                context.remove(some);
            }
            // Saved on every step, including ones that changed nothing, such as a delete skipped
            // because the task was touched too recently.
            context.save();
            QTest::qWait(25);
        }

        auto settled = [&] {
            if (contents(devices[0]->mainContext()) != contents(devices[1]->mainContext()))
                return false;
            for (auto& device : devices) {
                std::map<QUuid, int> count;
                for (const TaskPtr& t : device->mainContext().tasks())
                    ++count[t->id()];
                for (const QUuid& id : alive)
                    if (count[id] != 1) return false;
                for (const QUuid& id : deleted)
                    if (count.count(id)) return false;
                // With each alive id counted once above, a total equal to alive.size() means no
                // duplicate or unknown task is present either.
                if (device->mainContext().tasks().size() != alive.size()) return false;
                // Exactly one daily: the single one inserted on device a before the loop, never
                // copied twice and never removed.
                if (device->mainContext().dailies().size() != 1) return false;
            }
            return true;
        };
        // Failure text: lines held by only one device, the counts, and per device every task id
        // that is doubled or not alive.
        auto difference = [&] {
            const QStringList left = contents(devices[0]->mainContext());
            const QStringList right = contents(devices[1]->mainContext());
            QStringList out;
            for (const QString& line : left)
                if (!right.contains(line)) out << "a only: " + line;
            for (const QString& line : right)
                if (!left.contains(line)) out << "b only: " + line;
            out << QStringLiteral("alive %1, a %2, b %3, dailies %4 %5")
                       .arg(alive.size())
                       .arg(devices[0]->mainContext().tasks().size())
                       .arg(devices[1]->mainContext().tasks().size())
                       .arg(devices[0]->mainContext().dailies().size())
                       .arg(devices[1]->mainContext().dailies().size());
            for (auto& device : devices) {
                std::map<QUuid, int> count;
                for (const TaskPtr& t : device->mainContext().tasks())
                    ++count[t->id()];
                for (const auto& [id, n] : count)
                    if (n != 1 || (!alive.count(id)))
                        out << QStringLiteral("%1 x%2 alive %3 deleted %4")
                                   .arg(id.toString())
                                   .arg(n)
                                   .arg(alive.count(id))
                                   .arg(deleted.count(id));
            }
            return out.join('\n');
        };
        QVERIFY2(test::waitUntil(settled, 30000), qPrintable(difference()));
        // Settling once is not enough; files still being copied could change either device
        // afterwards.
        QTest::qWait(1500); // nothing still on its way changes it
        QVERIFY(settled());
        // Both counts above zero show the run went through copies and removals, not only through
        // an idle tool.
        QVERIFY(tool.copies() > 0);
        QVERIFY(tool.removals() > 0);
    }
};

QUILLET_TEST_MAIN(MirrorSyncToolTest)
#include "test_mirror_sync_tool.moc"
