/*
 * Checks that records saved in one store file reach another through a shared mirror folder, and
 * how that sync holds up across offline spells, a folder that is missing or goes away, a
 * rolled-back device folder and a lost mirror. Each test sets up fresh devices in init, then opens
 * containers by device name through the MirrorDevices helpers: mirrored by default, or not
 * mirrored when open is given false. Arrival on the other side is asynchronous, so every
 * cross-device check polls with test::waitUntil, and doneSending or doneTakingIn wait for one side
 * to finish before the next step.
 */
#include "mirror_fixture.h"
#include "model/sqlite_handle.h"
#include "platform/sync_folder.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <cstdio>

using namespace quillet;

// Two devices are two store files on one mirror folder (see MirrorDevices).
class MirrorTest : public QObject, public test::MirrorDevices {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so each test sets its devices up anew.
    void init() { setUpDevices(); }

    void recordsAddedOnOneDeviceAppearOnTheOther() {
        auto a = open("a");
        auto b = open("b");
        auto& here = a->mainContext();
        auto& there = b->mainContext();
        QSignalSpy changed(&there, &ModelContext::changed);

        const QDateTime day = at("2024-10-27T00:00:00.000+02:00");
        // The title mixes quotes, a non-ASCII letter and a symbol, and the times carry
        // milliseconds and two different UTC offsets. The field comparisons below show that all of
        // these arrive unchanged.
        auto task = std::make_shared<TodoTask>(QStringLiteral("Füll \"all\" ✓"), 8, day,
                                               at("2024-10-26T09:15:42.123+02:00"));
        task->setFirstDay(day.addDays(-1));
        task->setCompletedAt(at("2024-10-27T18:01:02.987+01:00"));
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Walk"), -3, day);
        // This value is only checked to arrive exactly as it was set.
        daily->setWeekdays(0b1000001);
        auto check = std::make_shared<DailyCheck>(daily->id(), day);
        here.insert(task);
        here.insert(daily);
        here.insert(check);
        here.save();

        // Waits for all three kinds of record before any of them is read at index 0.
        QVERIFY(test::waitUntil([&] {
            return there.tasks().size() == 1 && there.dailies().size() == 1 &&
                   there.checks().size() == 1;
        }));
        // The signal may already have fired during the wait above, so the count is checked first
        // and only then is a further second spent waiting.
        QVERIFY(changed.count() > 0 || changed.wait(1000));
        const TaskPtr copy = there.tasks()[0];
        QCOMPARE(copy->id(), task->id());
        QCOMPARE(copy->title(), task->title());
        QCOMPARE(copy->priority(), 8);
        QCOMPARE(copy->day(), task->day());
        QCOMPARE(copy->firstDay(), task->firstDay());
        QCOMPARE(copy->listedAt(), task->listedAt());
        QCOMPARE(copy->completedAt(), task->completedAt());
        // The dropped time was never set, so it must still be empty after the trip.
        QVERIFY(!copy->droppedAt());
        QCOMPARE(there.dailies()[0]->id(), daily->id());
        QCOMPARE(there.dailies()[0]->order(), -3);
        QCOMPARE(there.dailies()[0]->weekdays(), 0b1000001);
        QCOMPARE(there.dailies()[0]->createdAt(), day);
        QCOMPARE(there.checks()[0]->dailyID(), daily->id());
        QCOMPARE(there.checks()[0]->day(), day);

        // It landed in the other device's store file, not only in its window.
        auto file = std::make_unique<ModelContainer>(store("b"));
        // A separate container on b's store reads the file itself, not b's open context.
        QCOMPARE(file->mainContext().tasks().size(), size_t(1));
        QCOMPARE(file->mainContext().tasks()[0]->title(), task->title());
    }

    void editsAndDeletionsTravel() {
        auto a = open("a");
        auto b = open("b");
        auto& here = a->mainContext();
        auto& there = b->mainContext();
        here.insert(std::make_shared<TodoTask>(QStringLiteral("Call")));
        here.insert(std::make_shared<TodoTask>(QStringLiteral("Gone soon")));
        here.save();
        QVERIFY(test::waitUntil([&] { return there.tasks().size() == 2; }));
        const TaskPtr call = titled(there, "Call");
        QVERIFY(call);

        titled(here, "Call")->setPriority(9);
        here.save();
        QVERIFY(test::waitUntil([&] { return call->priority() == 9; }));
        // This compares pointers. The TaskPtr taken before the edit is still the one in b's
        // context, so the incoming change updated the existing object rather than replacing it.
        QCOMPARE(titled(there, "Call"), call); // the same record, changed in place

        // The other device deletes while this one has an unsaved edit of another record.
        const TaskPtr gone = titled(here, "Gone soon");
        // This edit is never followed by a save in this test. The deletion arriving from b must
        // neither drop it nor hold it back, as the checks on both sides below show.
        titled(here, "Call")->setTitle(QStringLiteral("Call back"));
        there.remove(titled(there, "Gone soon"));
        there.save();
        QVERIFY(test::waitUntil([&] { return here.tasks().size() == 1; }));
        // The record deleted on b is detached from a's context, not left half in it.
        QVERIFY(!gone->context());
        QCOMPARE(here.tasks()[0]->title(), QStringLiteral("Call back"));
        // b receives the title even though no save call follows the edit, so it is awaited rather
        // than compared.
        QVERIFY(test::waitUntil([&] { return call->title() == QLatin1String("Call back"); }));
        QCOMPARE(there.tasks().size(), size_t(1));
    }

    // A save of many rows at once (a restore, say) reaches the other device whole: what it
    // deleted goes, what it added comes.
    void largeSaveTravelsWhole() {
        auto a = open("a");
        auto b = open("b");
        auto& here = a->mainContext();
        auto& there = b->mainContext();
        here.insert(std::make_shared<TodoTask>(QStringLiteral("Replaced")));
        here.save();
        QVERIFY(test::waitUntil([&] { return there.tasks().size() == 1; }));

        here.remove(titled(here, "Replaced"));
        // A single save removes one record and adds 1200, which is why the wait below allows 15000
        // ms.
        for (int i = 0; i < 1200; ++i)
            here.insert(std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i)));
        here.save();
        QVERIFY(test::waitUntil([&] { return there.tasks().size() == 1200; }, 15000));
        // Both halves of the save arrive: the removal and the last insert.
        QVERIFY(!titled(there, "Replaced"));
        QVERIFY(titled(there, "Task 1199"));
    }

    // The same leftover kept on both devices gets the same id: one record, on both.
    void sameLeftoverKeptOnBothDevicesEndsAsOneRecordOnBoth() {
        auto a = open("a");
        auto b = open("b");
        auto& here = a->mainContext();
        auto& there = b->mainContext();
        // Both devices give the same fixed id to their own record, as two devices would when they
        // derive it from the same leftover.
        const QUuid derived =
            QUuid::fromString(QStringLiteral("6f1c1c4e-8a55-5f0e-9f55-0d3c1b2a7e11"));
        auto keptHere = std::make_shared<TodoTask>(QStringLiteral("Tax"), 5, std::nullopt,
                                                   at("2024-05-06T08:00:00.000+02:00"));
        auto keptThere = std::make_shared<TodoTask>(QStringLiteral("Tax"), 7, std::nullopt,
                                                    at("2024-05-06T08:00:05.000+02:00"));
        // Each device inserts its own object under the shared id.
        keptHere->setId(derived);
        keptThere->setId(derived);
        here.insert(keptHere);
        there.insert(keptThere);
        here.save();
        // pause separates the two saves, so b's record is the later one and its fields should win.
        pause();
        there.save();

        // Made later, b's fields win; each device keeps its one record.
        auto settled = [&](ModelContext& context, const TaskPtr& kept) {
            // Pointer equality shows that each device keeps its own object, updated in place,
            // instead of gaining a second one. Priority 7 and b's listed time are b's values.
            return context.tasks().size() == 1 && context.tasks()[0] == kept &&
                   kept->priority() == 7 && kept->listedAt() == keptThere->listedAt();
        };
        QVERIFY(
            test::waitUntil([&] { return settled(here, keptHere) && settled(there, keptThere); }));
        // A second check after 300 ms catches a late flip back to a's values.
        QTest::qWait(300);
        QVERIFY(settled(here, keptHere) && settled(there, keptThere));
    }

    void concurrentEditsConvergeToTheLaterOne_data() {
        QTest::addColumn<QString>("offline"); // the device that edits without the mirror
        QTest::addColumn<bool>("aEditsLater");
        // An empty device name means that neither device goes offline.
        QTest::newRow("both online, b later") << QString() << false;
        QTest::newRow("both online, a later") << QString() << true;
        QTest::newRow("a offline and earlier") << QStringLiteral("a") << false;
        QTest::newRow("a offline and later, sent last") << QStringLiteral("a") << true;
    }
    void concurrentEditsConvergeToTheLaterOne() {
        QFETCH(QString, offline);
        QFETCH(bool, aEditsLater);
        auto a = open("a");
        auto b = open("b");
        auto& here = a->mainContext();
        auto& there = b->mainContext();
        here.insert(std::make_shared<TodoTask>(QStringLiteral("Draft")));
        here.save();
        QVERIFY(test::waitUntil([&] { return there.tasks().size() == 1; }));
        // Only the offline rows cut one device off, after the record has reached both devices.
        if (!offline.isEmpty()) goOffline(offline);

        // Field by field: a's title stays whoever edits later; the later priority wins.
        auto editA = [&] {
            here.tasks()[0]->setTitle(QStringLiteral("from a"));
            here.tasks()[0]->setPriority(2);
            here.save();
        };
        auto editB = [&] {
            there.tasks()[0]->setPriority(9);
            there.save();
        };
        // pause orders the two saves. Only a sets the title, so it is "from a" in every row, while
        // the priority comes from whichever device saved last.
        if (aEditsLater) {
            editB();
            pause();
            editA();
        } else {
            editA();
            pause();
            editB();
        }
        if (!offline.isEmpty()) {
            // While cut off, a still reports Offline after saving; its edit can only go out once
            // it is back online.
            QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Offline);
            goOnline(offline);
        }
        const QString title = QStringLiteral("from a");
        // For example, when a edits later its priority 2 wins; otherwise b's 9 does.
        const int priority = aEditsLater ? 2 : 9;
        auto settled = [&](ModelContext& context) {
            return context.tasks().size() == 1 && context.tasks()[0]->title() == title &&
                   context.tasks()[0]->priority() == priority;
        };
        QVERIFY(test::waitUntil([&] { return settled(here) && settled(there); }, 5000));
        QTest::qWait(300); // nothing flips back
        QVERIFY(settled(here) && settled(there));
    }

    void deviceTurningSyncOnSendsWhatItDidWithoutIt() {
        auto a = open("a");
        auto b = open("b");
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Keep")));
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Drop")));
        a->mainContext().save();
        auto& there = b->mainContext();
        QVERIFY(test::waitUntil([&] { return there.tasks().size() == 2; }));

        // Closes the mirrored container for a, so the edits below are made with sync off and must
        // be sent when a is reopened with mirroring.
        a.reset();
        {
            // Opened without mirroring, so a renames, deletes, adds a task and adds a daily while
            // sync is off.
            auto local = open("a", false);
            auto& ctx = local->mainContext();
            titled(ctx, "Keep")->setTitle(QStringLiteral("Kept"));
            ctx.remove(titled(ctx, "Drop"));
            ctx.insert(std::make_shared<TodoTask>(QStringLiteral("New offline")));
            ctx.insert(std::make_shared<DailyTask>(QStringLiteral("Stretch"), 0));
            ctx.save();
        }
        // b saves while a is closed. doneSending makes sure the record is in the mirror before a
        // reopens.
        there.insert(std::make_shared<TodoTask>(QStringLiteral("From b meanwhile")));
        there.save();
        QVERIFY(doneSending(*b));

        // Reopens a with mirroring on.
        a = open("a");
        // What b sent meanwhile comes in right after the container opens.
        QVERIFY(test::waitUntil(
            [&] { return titled(a->mainContext(), "From b meanwhile") != nullptr; }));
        // b's three tasks are Kept, New offline and From b meanwhile; Drop is gone and the daily
        // made offline has arrived.
        QVERIFY(test::waitUntil([&] {
            return there.tasks().size() == 3 && titled(there, "Kept") &&
                   titled(there, "New offline") && !titled(there, "Drop") &&
                   there.dailies().size() == 1;
        }));
        // a ends with the same three tasks, not a doubled set.
        QCOMPARE(a->mainContext().tasks().size(), size_t(3));
    }

    void changesMadeByAnotherProgramOnTheStoreAreSent() {
        auto a = open("a");
        auto b = open("b");
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Water plants")));
        a->mainContext().save();
        auto& there = b->mainContext();
        QVERIFY(test::waitUntil([&] { return there.tasks().size() == 1; }));

        // A system action opens the same store file without mirroring and saves.
        const QDateTime done = at("2024-06-01T10:00:00.000+02:00");
        {
            // A second, unmirrored container on a's own store file stands in for another program.
            // Its save must still reach b, through a's mirrored container noticing the change in
            // the file.
            auto action = open("a", false);
            action->mainContext().tasks()[0]->setCompletedAt(done);
            action->mainContext().save();
        }
        QVERIFY(test::waitUntil([&] { return there.tasks()[0]->completedAt() == done; }, 5000));
        // a's open context also sees the change that was written under it.
        QCOMPARE(a->mainContext().tasks()[0]->completedAt(), std::optional<QDateTime>(done));
    }

    void syncOffStopsTrafficBothWays() {
        auto a = open("a");
        auto b = open("b");
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Shared")));
        a->mainContext().save();
        auto& there = b->mainContext();
        QVERIFY(test::waitUntil([&] { return there.tasks().size() == 1; }));

        // Replaces a with an unmirrored container, for which mirrorOf gives null.
        a = open("a", false);
        QVERIFY(!mirrorOf(*a));
        auto& here = a->mainContext();
        // A snapshot of the mirror's files; the same snapshot after a's save shows that a wrote
        // nothing to the mirror.
        const auto before = filesIn(cloud());
        here.insert(std::make_shared<TodoTask>(QStringLiteral("Only here")));
        titled(here, "Shared")->setPriority(1);
        here.save();
        QCOMPARE(filesIn(cloud()), before);

        there.insert(std::make_shared<TodoTask>(QStringLiteral("Only there")));
        there.save();
        QVERIFY(doneSending(*b));
        // b is still mirrored, so its save does change the mirror.
        QVERIFY(filesIn(cloud()) != before);
        QTest::qWait(1500); // longer than a mirrored container takes to look
        QCOMPARE(here.tasks().size(), size_t(2));
        QVERIFY(!titled(here, "Only there"));
        QCOMPARE(there.tasks().size(), size_t(2));
        QVERIFY(!titled(there, "Only here"));
        // a's edit to priority 1 never reached b, which still shows 5.
        QCOMPARE(titled(there, "Shared")->priority(), 5);
    }

    void offlineDeviceKeepsWorkingAndCatchesUp() {
        // Cut off before opening, so a starts out Offline.
        goOffline("a");
        auto a = open("a");
        auto& here = a->mainContext();
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Offline);
        here.insert(std::make_shared<TodoTask>(QStringLiteral("Made offline")));
        here.save();
        // The save commits locally even while offline: no changes are left pending.
        QVERIFY(!here.hasChanges());

        auto b = open("b");
        auto& there = b->mainContext();
        there.insert(std::make_shared<TodoTask>(QStringLiteral("From b")));
        there.save();

        goOnline("a");
        QVERIFY(test::waitUntil(
            [&] { return titled(here, "From b") && titled(there, "Made offline"); }, 5000));
        // Once its changes have been exchanged, a reports Online again.
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Online);
    }

    void defaultMirrorIsUsedOnceSyncIsTurnedOn() {
        // The default mirror folder lies under the platform's generic data location.
        QCOMPARE(mirrorFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     "/Quillet/Sync");
        makeDefaultSyncFolder(); // turning sync on chooses it
        // No folder is passed to makeContainer, so the default is used.
        auto a = makeContainer(store("a"), true);
        QCOMPARE(mirrorOf(*a)->folder(), mirrorFolder());
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Online);
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("First")));
        a->mainContext().save();
        QVERIFY(doneSending(*a));
        // The device's own folder sits directly inside the mirror folder.
        QCOMPARE(QFileInfo(mirrorOf(*a)->deviceFolder()).absolutePath(), mirrorFolder());
        QVERIFY(!mirror_folder::listFiles(mirrorOf(*a)->deviceFolder()).empty());
        a.reset();
        // Removes the default folder this test made.
        QVERIFY(QDir(mirrorFolder()).removeRecursively());
    }

    // A folder that isn't there (a drive not mounted yet) is never made: changes wait, and go
    // out once it is there.
    void missingFolderIsNotMadeAndSyncStartsOnceItIsThere() {
        // Both this folder and its parent "drive" are absent.
        const QString later = dir->filePath("drive/Quillet");
        auto a = makeContainer(store("a"), true, later);
        QSignalSpy status(mirrorOf(*a), &CloudMirror::statusChanged);
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Offline);
        QCOMPARE(mirrorOf(*a)->obstacle(), CloudMirror::Obstacle::missing);
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("First")));
        a->mainContext().save();
        // The save is attempted and then sync is forced with syncNow; even so, neither the folder
        // nor its parent is created.
        QVERIFY(doneSending(*a));
        mirrorOf(*a)->syncNow();
        QVERIFY(doneSending(*a));
        QVERIFY(!QFileInfo::exists(later));
        QVERIFY(!QFileInfo::exists(dir->filePath("drive")));

        // Once the folder appears, status changes exactly once, to Online, and the record waiting
        // since before is written into it.
        QVERIFY(QDir().mkpath(later));
        QVERIFY(test::waitUntil(
            [&] { return mirrorOf(*a)->status() == CloudMirror::Status::Online; }, 15000));
        QCOMPARE(status.count(), 1);
        QCOMPARE(mirrorOf(*a)->obstacle(), CloudMirror::Obstacle::none);
        QVERIFY(test::waitUntil([&] { return recordsIn(later).size() == 1; }, 15000));
        // A second device opened on the same folder takes the record in from it.
        auto b = makeContainer(store("b"), true, later);
        QVERIFY(doneTakingIn(*b));
        QCOMPARE(b->mainContext().tasks().size(), size_t(1));
    }

    // The folder goes away under a running window (a drive unmounted, a link removed): nothing
    // is made in its place, and once it is back what either side changed meanwhile crosses.
    void folderGoneUnderARunningMirrorWaitsForItsReturn_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("folder moved away") << false;
        QTest::newRow("link removed") << true;
    }
    void folderGoneUnderARunningMirrorWaitsForItsReturn() {
        QFETCH(bool, throughLink);
        const QString drive = dir->filePath("drive/Quillet");
        const QString away = dir->filePath("drive/Quillet-unmounted");
        // In the link rows the path is a link to the drive folder, so removing the link leaves the
        // folder itself in place.
        const QString path = throughLink ? dir->filePath("linked") : drive;
        QVERIFY(QDir().mkpath(drive));
        if (throughLink) QVERIFY(QFile::link(drive, path));
        auto a = makeContainer(store("a"), true, path);
        a->mainContext().setAutosaveDelay(0);
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Online);

        // The link is removed, or the folder is renamed away, while a is running and Online.
        if (throughLink)
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(QDir().rename(drive, away));
        QVERIFY(test::waitUntil(
            [&] { return mirrorOf(*a)->obstacle() == CloudMirror::Obstacle::missing; }, 15000));
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Made meanwhile")));
        a->mainContext().save();
        QVERIFY(doneSending(*a));
        mirrorOf(*a)->syncNow();
        QVERIFY(doneSending(*a));
        // Neither a folder nor a link has been made at the path by the attempts in between.
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        // Another computer goes on meanwhile where the folder is now.
        auto b = makeContainer(store("b"), true, throughLink ? drive : away);
        b->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("From b")));
        b->mainContext().save();
        QVERIFY(doneSending(*b));
        b.reset();
        // a cannot see b's record while its path is gone.
        QVERIFY(!titled(a->mainContext(), "From b"));

        if (throughLink)
            QVERIFY(QFile::link(drive, path));
        else
            QVERIFY(QDir().rename(away, drive));
        QVERIFY(
            test::waitUntil([&] { return titled(a->mainContext(), "From b") != nullptr; }, 15000));
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Online);
        // drive holds the folder again in both rows, so b reopens there and must receive a's
        // record made meanwhile.
        b = makeContainer(store("b"), true, drive);
        QVERIFY(test::waitUntil(
            [&] { return titled(b->mainContext(), "Made meanwhile") != nullptr; }, 15000));
    }

    // The log says again why sync stopped while it lasts, but not at every attempt.
    void unreachableFolderIsLoggedAgainAtMostOnceAnInterval() {
        goOffline("a");
        // The handler is a plain function pointer, so a lambda without captures cannot reach a
        // local; the list is static instead and is cleared at the start of each run.
        static QStringList logged;
        logged.clear();
        // Only messages in the quillet.mirror category are collected.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& where, const QString& text) {
                if (QLatin1String(where.category) == QLatin1String("quillet.mirror"))
                    logged << text;
            });
        auto a = open("a");
        mirrorOf(*a)->setProblemLogInterval(400);
        // Opening while offline logs the reason exactly once, and that line contains the current
        // problem text.
        QCOMPARE(logged.size(), 1);
        const QString reason = mirrorOf(*a)->problem();
        QVERIFY(!reason.isEmpty());
        QVERIFY(logged[0].contains(reason));
        mirrorOf(*a)->syncNow(); // at once: not again
        QCOMPARE(logged.size(), 1);
        QElapsedTimer clock;
        clock.start();
        // With a 400 ms interval, a log at the start and then about every 400 ms gives around four
        // lines in 1300 ms; the bound of 3 to 5 leaves room for late timers, while the calls every
        // 50 ms must add none.
        while (clock.elapsed() < 1300) { // sync attempts: every 50 ms and the mirror's own looks
            mirrorOf(*a)->syncNow();
            QTest::qWait(50);
        }
        // The previous handler is restored before the checks, so a failing check does not leave
        // this handler installed.
        qInstallMessageHandler(previous);
        QVERIFY2(logged.size() >= 3 && logged.size() <= 5, qPrintable(logged.join('\n')));
        for (const QString& line : logged)
            QVERIFY(line.contains(reason));
    }

    // A sync tool (or a backup) puts back an older copy of a device's folder: the device finds
    // its latest file gone and writes everything again.
    void deviceFolderRolledBackLosesNothing() {
        auto a = open("a");
        auto b = open("b");
        auto& here = a->mainContext();
        auto& there = b->mainContext();
        here.insert(std::make_shared<TodoTask>(QStringLiteral("Shared")));
        here.save();
        QVERIFY(test::waitUntil([&] { return there.tasks().size() == 1; }));
        QVERIFY(doneSending(*a));
        const QString own = mirrorOf(*a)->deviceFolder();
        // The files of a's device folder as they were before the second record was added.
        const auto older = filesIn(own);

        here.insert(std::make_shared<TodoTask>(QStringLiteral("In the lost file")));
        here.save();
        QVERIFY(doneSending(*a));
        // Puts back the older copy, so the file that holds "In the lost file" is gone.
        QVERIFY(QDir(own).removeRecursively());
        for (const auto& [name, contents] : older)
            QVERIFY(writeBytes(own + "/" + name, contents));
        there.insert(std::make_shared<TodoTask>(QStringLiteral("From b")));
        there.save();

        auto complete = [&](ModelContext& context) {
            return context.tasks().size() == 3 && titled(context, "In the lost file") &&
                   titled(context, "From b");
        };
        QVERIFY(test::waitUntil([&] { return complete(here) && complete(there); }, 5000));
        // The mirror ends up holding all three records.
        QVERIFY(test::waitUntil([&] { return recordsIn(cloud()).size() == 3; }, 5000));
        // A new device, c, pointed at the mirror must take in all three from the mirror alone.
        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(doneTakingIn(*c));
        QVERIFY(complete(c->mainContext()));
    }

    void lostMirrorIsRebuiltFromTheDevices() {
        auto a = open("a");
        auto b = open("b");
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("From a")));
        a->mainContext().save();
        b->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("From b")));
        b->mainContext().save();
        QVERIFY(test::waitUntil([&] {
            return a->mainContext().tasks().size() == 2 && b->mainContext().tasks().size() == 2;
        }));

        QVERIFY(doneSending(*a));
        QVERIFY(doneSending(*b));
        // A device may still be writing into its folder as it goes (a look's snapshot): remove
        // until nothing is left.
        for (const auto& device : mirror_folder::listDevices(cloud(), QString()))
            QVERIFY(test::waitUntil([&] { return QDir(device.path).removeRecursively(); }));
        // With every device folder removed, the two devices write their records into the mirror
        // again.
        QVERIFY(test::waitUntil([&] { return recordsIn(cloud()).size() == 2; }, 5000));
        QVERIFY(doneSending(*a) && doneSending(*b));
        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(doneTakingIn(*c));
        QCOMPARE(c->mainContext().tasks().size(), size_t(2));
        QVERIFY(titled(c->mainContext(), "From a") && titled(c->mainContext(), "From b"));
        // Rebuilding the mirror does not double the records on the devices that wrote it.
        QCOMPARE(a->mainContext().tasks().size(), size_t(2)); // nothing doubled
        QCOMPARE(b->mainContext().tasks().size(), size_t(2));
    }

    // Another computer's file is heard as it arrives, with no look every second; one that a
    // sync tool copies in place is heard once the tool closes it.
    void peersFileIsHeardWithoutLookingEverySecond() {
        auto a = open("a");
        // A local mirror folder is watched through notification, not looked at every second.
        QVERIFY(!mirrorOf(*a)->looksEverySecond());
        const QString elsewhere = dir->filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // c mirrors to a separate folder; its device folder is then copied into the shared mirror
        // by hand, as a sync tool would do.
        auto c = makeContainer(store("c"), true, elsewhere);
        c->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("From c")));
        c->mainContext().save();
        QVERIFY(doneSending(*c));
        const QString from = mirrorOf(*c)->deviceFolder();
        const QString to = cloud() + "/" + QFileInfo(from).fileName();
        QVERIFY(QDir().mkpath(to));
        for (const auto& [name, contents] : filesIn(from)) {
            QFile file(to + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file is written in two halves with a pause in between, so a look may meet a
            // half-written file; the record must still arrive once the file is complete.
            const qsizetype half = contents.size() / 2;
            QVERIFY(file.write(contents.left(half)) == half && file.flush());
            QTest::qWait(100); // a look may meet the half
            QVERIFY(file.write(contents.mid(half)) == contents.size() - half);
        }
        QVERIFY(
            test::waitUntil([&] { return titled(a->mainContext(), "From c") != nullptr; }, 10000));
        // Hearing the copied file does not switch a to looking every second.
        QVERIFY(!mirrorOf(*a)->looksEverySecond());
    }

    // Where notification can't hear other computers (a network file system), the folder is
    // looked at every second instead.
    void folderIsLookedAtEverySecondWhereNotificationDoesNotHearOthers() {
        auto a = open("a");
        auto b = open("b");
        // Trust is refused for every path, which makes a look at the folder every second.
        mirrorOf(*a)->setNotificationTrust([](const QString&) { return false; });
        QVERIFY(mirrorOf(*a)->looksEverySecond());
        b->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("From b")));
        b->mainContext().save();
        QVERIFY(
            test::waitUntil([&] { return titled(a->mainContext(), "From b") != nullptr; }, 10000));
        // Out of reach it is looked at now and then, and back at once on a change of its own.
        goOffline("a");
        QVERIFY(test::waitUntil(
            [&] { return mirrorOf(*a)->status() == CloudMirror::Status::Offline; }, 15000));
        // Once a is offline it stops looking every second.
        QVERIFY(!mirrorOf(*a)->looksEverySecond());
    }

    // Only the folders that hear others' changes are trusted to: local ones are.
    void localFolderHearsOthersAndAMissingOneDoesNot() {
        // The test's mirror folder is local and exists; a path that does not exist is not trusted.
        QVERIFY(FolderWatch::hearsOthers(cloud()));
        QVERIFY(!FolderWatch::hearsOthers(dir->filePath("not there")));
    }
};

QUILLET_TEST_MAIN(MirrorTest)
#include "test_mirror.moc"
