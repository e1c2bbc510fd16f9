#include "mirror_fixture.h"
#include "model/calendar.h"
#include "model/sqlite_handle.h"
#include "model/store_toggles.h"
#include "store_fixture.h"
#include <set>

using namespace quillet;

// Two devices that change the same records apart from each other (one with sync off, its
// window closed, or a copy of the other's store) end with the same records, and with what the
// user did last.
class MirrorConflictsTest : public QObject, public test::MirrorDevices {
    Q_OBJECT

    static void autosave(ModelContainer& container) {
        container.mainContext().setAutosaveDelay(ModelContext::defaultAutosaveDeadlineMs);
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(qEnvironmentVariable("QUILLET_ACTION_BINARY")).isExecutable(),
                 "QUILLET_ACTION_BINARY must name the built quillet-action");
    }
    void init() { setUpDevices(); }

    // One device changes a task away from the mirror (sync off, or a system action while no
    // window runs), the other changes it through the mirror; the later change is the one both
    // keep, however late the first device comes back.
    void laterChangeWinsWhereverItWasMade_data() {
        QTest::addColumn<QString>("kind"); // what the device away from the mirror does
        QTest::addColumn<QString>("away");
        QTest::addColumn<bool>("awayLater");
        for (const char* kind : {"toggle", "edit", "delete", "action"}) {
            QTest::addRow("%s on a, earlier", kind) << kind << "a" << false;
            QTest::addRow("%s on b, earlier", kind) << kind << "b" << false;
            QTest::addRow("%s on b, later", kind) << kind << "b" << true;
        }
        QTest::addRow("toggle on a, later") << "toggle"
                                            << "a" << true;
        QTest::addRow("delete on a, later") << "delete"
                                            << "a" << true;
    }
    void laterChangeWinsWhereverItWasMade() {
        QFETCH(QString, kind);
        QFETCH(QString, away);
        QFETCH(bool, awayLater);
        const bool toggles = kind == "toggle" || kind == "action";
        std::unique_ptr<ModelContainer> a = open("a");
        std::unique_ptr<ModelContainer> b = open("b");
        auto draft = std::make_shared<TodoTask>(QStringLiteral("Draft"));
        const QUuid id = draft->id();
        a->mainContext().insert(draft);
        a->mainContext().save();
        QVERIFY(test::waitUntil([&] { return withId(b->mainContext(), id) != nullptr; }));
        std::unique_ptr<ModelContainer>& gone = away == "a" ? a : b;
        ModelContext& staying = (away == "a" ? b : a)->mainContext();
        gone.reset(); // its window closes

        int actionStatus = 0;
        auto changeAway = [&] {
            if (kind == "action") {
                actionStatus = runAction(away, {"toggle-task", id.toString(QUuid::WithoutBraces)});
                return;
            }
            auto local = open(away, false); // the window with sync off
            ModelContext& context = local->mainContext();
            const TaskPtr task = withId(context, id);
            if (kind == "toggle")
                toggleTaskInStore(task, QDateTime::currentDateTime());
            else if (kind == "edit")
                task->setTitle(QStringLiteral("edited away"));
            else
                context.remove(task);
            context.save();
        };
        auto changeHere = [&] {
            const TaskPtr task = withId(staying, id);
            if (toggles) { // done and open again: the A
                toggleTaskInStore(task, QDateTime::currentDateTime());
                pause();
                toggleTaskInStore(task, QDateTime::currentDateTime());
            } else if (kind == "edit") {
                staying.remove(task);
            } else {
                task->setTitle(QStringLiteral("edited here"));
            }
            staying.save();
        };
        if (awayLater) {
            changeHere();
            pause();
            changeAway();
        } else {
            changeAway();
            pause();
            changeHere();
        }
        QCOMPARE(actionStatus, 0);
        pause();
        gone = open(away); // back, with sync on

        bool present = true;
        QString title = QStringLiteral("Draft");
        if (kind == "edit") {
            present = awayLater;
            title = QStringLiteral("edited away");
        } else if (kind == "delete") {
            present = !awayLater;
            title = QStringLiteral("edited here");
        }
        const bool done = toggles && awayLater;
        auto settled = [&](ModelContext& context) {
            const auto copies = std::count_if(context.tasks().begin(), context.tasks().end(),
                                              [&](const TaskPtr& t) { return t->id() == id; });
            if (!present) return copies == 0;
            const TaskPtr task = withId(context, id);
            return copies == 1 && task->title() == title && task->isDone() == done;
        };
        auto state = [&](ModelContext& context) {
            QStringList out;
            for (const TaskPtr& t : context.tasks())
                out << QStringLiteral("%1 done=%2").arg(t->title()).arg(t->isDone());
            return out.join(QLatin1String(", "));
        };
        QVERIFY2(test::waitUntil(
                     [&] { return settled(a->mainContext()) && settled(b->mainContext()); }, 5000),
                 qPrintable(QStringLiteral("a: %1; b: %2")
                                .arg(state(a->mainContext()), state(b->mainContext()))));
        QTest::qWait(300); // nothing flips back
        QVERIFY(settled(a->mainContext()));
        QVERIFY(settled(b->mainContext()));
    }

    // A store and mirror from before change times were kept: the store gains them on opening,
    // and what an older build changed without the mirror still goes out.
    void storeFromBeforeChangeTimesKeepsSyncing() {
        auto a = open("a");
        auto b = open("b");
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Old")));
        a->mainContext().save();
        QVERIFY(test::waitUntil([&] { return b->mainContext().tasks().size() == 1; }));
        a.reset();
        {
            Database db(store("a"), Database::Mode::ReadWrite);
            test::dropTriggers(db);
            db.exec("DROP TABLE Z_CHANGE;"
                    "UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZTITLE = 'Old, edited'");
        }
        a = open("a");
        ModelContext& there = b->mainContext();
        QVERIFY(test::waitUntil([&] { return there.tasks()[0]->title() == "Old, edited"; }));
        there.tasks()[0]->setPriority(9);
        there.save();
        QVERIFY(test::waitUntil([&] { return a->mainContext().tasks()[0]->priority() == 9; }));
        QCOMPARE(a->mainContext().tasks()[0]->title(), QStringLiteral("Old, edited"));
    }

    // A change to one field never undoes a change to another made elsewhere, whichever came
    // later: b marks the task done with quillet-action while its window is closed, a sets the
    // priority while it can't reach the folder; both come back.
    void fieldsChangedApartBothSurvive_data() {
        QTest::addColumn<bool>("priorityLater");
        QTest::newRow("priority set after the task was done") << true;
        QTest::newRow("priority set before the task was done") << false;
    }
    void fieldsChangedApartBothSurvive() {
        QFETCH(bool, priorityLater);
        auto a = open("a");
        auto b = open("b");
        auto task = std::make_shared<TodoTask>(QStringLiteral("X"), 3);
        const QUuid id = task->id();
        a->mainContext().insert(task);
        a->mainContext().save();
        QVERIFY(test::waitUntil([&] { return withId(b->mainContext(), id) != nullptr; }));
        QVERIFY(doneSending(*a) && doneSending(*b));
        b.reset();
        goOffline("a");

        auto markDone = [&] {
            QCOMPARE(runAction("b", {"toggle-task", id.toString(QUuid::WithoutBraces)}), 0);
        };
        auto setPriority = [&] {
            withId(a->mainContext(), id)->setPriority(9);
            a->mainContext().save();
        };
        if (priorityLater) {
            markDone();
            pause();
            setPriority();
        } else {
            setPriority();
            pause();
            markDone();
        }
        goOnline("a");
        b = open("b");

        auto settled = [&](ModelContext& context) {
            const TaskPtr t = withId(context, id);
            return context.tasks().size() == 1 && t && t->isDone() && t->priority() == 9;
        };
        QVERIFY(test::waitUntil(
            [&] { return settled(a->mainContext()) && settled(b->mainContext()); }, 5000));
        QVERIFY(doneSending(*a) && doneSending(*b));
        QTest::qWait(300); // nothing flips back
        QVERIFY(settled(a->mainContext()) && settled(b->mainContext()));
        // Both computers' files say so too.
        const auto records = recordsIn(cloud());
        const auto found = records.find(QStringLiteral("t.") + id.toString(QUuid::WithoutBraces));
        QVERIFY(found != records.end());
        QCOMPARE(found->second.fields[TodoTask::PriorityField].value.toInteger(), qint64(9));
        QVERIFY(!found->second.fields[TodoTask::CompletedAtField].value.isNull());
        a.reset();
        b.reset();
        for (const char* device : {"a", "b"})
            QVERIFY(settled(std::make_unique<ModelContainer>(store(device))->mainContext()));
    }

    // b's store starts as a copy of a's (tasks, two dailies, a mark each), made while sync was
    // off or after a had synced; both windows then turn sync on. Every record is the same
    // record on both devices: none is doubled, and the duplicate sweep has nothing to do.
    void copiedStoreKeepsEveryRecordOnceOnBothDevices_data() {
        QTest::addColumn<bool>("syncedBeforeCopy");
        QTest::newRow("copied while sync was off") << false;
        QTest::newRow("copied after a synced") << true;
    }
    void copiedStoreKeepsEveryRecordOnceOnBothDevices() {
        QFETCH(bool, syncedBeforeCopy);
        std::vector<QUuid> ids;
        {
            auto local = open("a", syncedBeforeCopy);
            const QDateTime today = startOfDay(QDateTime::currentDateTime());
            for (int i = 0; i < 10; ++i) {
                auto task = std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i), i + 1);
                ids.push_back(task->id());
                local->mainContext().insert(task);
            }
            for (int i = 0; i < 2; ++i) {
                auto daily = std::make_shared<DailyTask>(QStringLiteral("Daily %1").arg(i), i);
                local->mainContext().insert(daily);
                local->mainContext().insert(std::make_shared<DailyCheck>(daily->id(), today));
            }
            local->mainContext().save();
            if (syncedBeforeCopy) QVERIFY(doneSending(*local));
        }
        QVERIFY(QDir().mkpath(QFileInfo(store("b")).absolutePath()));
        QVERIFY(QFile::copy(store("a"), store("b")));

        auto a = open("a");
        test::sweepDuplicatesOf(a->mainContext());
        autosave(*a);
        auto b = open("b");
        test::sweepDuplicatesOf(b->mainContext());
        autosave(*b);
        QVERIFY(mirrorOf(*a)->device() != mirrorOf(*b)->device());

        auto complete = [&](ModelContext& context) {
            if (context.tasks().size() != ids.size()) return false;
            for (const QUuid& id : ids)
                if (!withId(context, id)) return false;
            std::set<QUuid> dailies;
            std::set<std::pair<QUuid, qint64>> checks;
            for (const DailyPtr& d : context.dailies())
                dailies.insert(d->id());
            for (const CheckPtr& c : context.checks())
                checks.insert({c->dailyID(), c->day().toMSecsSinceEpoch()});
            return context.dailies().size() == 2 && dailies.size() == 2 &&
                   context.checks().size() == 2 && checks.size() == 2;
        };
        QVERIFY(test::waitUntil([&] {
            return complete(a->mainContext()) && complete(b->mainContext()) &&
                   !a->mainContext().hasChanges() && !b->mainContext().hasChanges();
        }));
        QVERIFY(doneSending(*a) && doneSending(*b));
        QTest::qWait(1500); // everything has travelled
        QVERIFY(complete(a->mainContext()));
        QVERIFY(complete(b->mainContext()));
        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(doneTakingIn(*c));
        QVERIFY(complete(c->mainContext()));
        a.reset();
        b.reset();
        for (const char* device : {"a", "b"})
            QVERIFY(complete(std::make_unique<ModelContainer>(store(device))->mainContext()));
    }
};

QUILLET_TEST_MAIN(MirrorConflictsTest)
#include "test_mirror_conflicts.moc"
