// The main window's shell: menu commands, tabs, planning actions, the root view's jobs and the
// review sheet host.
#include "look/sheet_layer.h"
#include "look/veil.h"
#include "model/calendar.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "presentation/planner.h"
#include "shell/dock.h"
#include "shell/main_window.h"
#include "shell/menu_commands.h"
#include "shell/root_view.h"
#include "shell/window_shell.h"
#include "test_support.h"
#include "views/plan/empty_day.h"
#include "views/plan/review_sheet.h"
#include "views/plan/today_view.h"
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleHints>
#include <QVariantAnimation>

using namespace quillet;

namespace {

// Midnight at the start of the given day in 2024, local time; day(4, 3) is 3 April 2024 at 00:00.
QDateTime day(int month, int d) {
    return QDate(2024, month, d).startOfDay();
}

// Wednesday 3 April 2024; with weeks starting on Sunday the remaining work days are
// Wednesday … Saturday.
const QDateTime wednesday = day(4, 3);

// Flattens each item to "title|shortcut", adding "|off" when disabled, so one list comparison
// checks title, shortcut and enabled state together; a disabled spread item reads "Spread
// Unplanned Across the Week|Ctrl+Shift+S|off".
QStringList titlesOf(const MenuModel& menu) {
    QStringList out;
    for (const auto& item : menu.items)
        out << item.title + QLatin1Char('|') + item.shortcut.toString() +
                   (item.enabled ? QString() : QStringLiteral("|off"));
    return out;
}

// Every task built here gets the same fourth argument, day(3, 30), so the tests differ only in
// title, priority and day.
TaskPtr task(const QString& title, int priority, const std::optional<QDateTime>& on) {
    return std::make_shared<TodoTask>(title, priority, on, day(3, 30));
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Rebuilt by init for each test, so context() is only valid between init and cleanup.
    std::unique_ptr<ModelContainer> container;
    ModelContext& context() { return container->mainContext(); }

    // Removes the keys the tests write so each test starts from the stored defaults, then sets
    // sound off explicitly.
    void resetSettings() {
        for (QLatin1String key : {SettingsKey::resetWeekday, SettingsKey::dailyEnabled,
                                  SettingsKey::tab, SettingsKey::plannedWeek, SettingsKey::soundOn})
            Settings::shared().remove(key);
        Settings::shared().setSoundOn(false);
    }

private slots:
    void init() {
        resetSettings();
        // The static counter gives each test its own store file (store-1.sqlite, store-2.sqlite,
        // …) in the shared temporary directory, so no test reads another's saved tasks.
        static int n = 0;
        container = std::make_unique<ModelContainer>(
            dir.filePath(QStringLiteral("store-%1.sqlite").arg(++n)));
    }
    // Dropping the container after each test closes its store before the next test opens a new
    // file.
    void cleanup() { container.reset(); }

    void menuFollowsDailiesAndFocusedWindow() {
        FocusedValues focused;
        focused.tab = Tab::today;
        focused.setTab = [](Tab) {};
        focused.newTask = ShellAction{QStringLiteral("New Task"), [] {}};
        // spreadWeek is left unset, so its item shows "|off" below; replanWeek gets an action with
        // an empty title and its item still shows the standard title, enabled.
        focused.replanWeek = ShellAction{QString(), [] {}};
        auto off = menuModel(focused, false, {}, {}, {});
        QCOMPARE(off[0].items[0].title, QStringLiteral("New Task"));
        QCOMPARE(off[0].items[0].shortcut, QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(titlesOf(off[1]), (QStringList{"Today|Ctrl+1", "Week|Ctrl+2", "Overview|Ctrl+3"}));
        QCOMPARE(titlesOf(off[2]), (QStringList{"Spread Unplanned Across the Week|Ctrl+Shift+S|off",
                                                "Re-plan the Rest of the Week|Ctrl+Shift+R"}));
        auto on = menuModel(focused, true, {}, {}, {});
        QCOMPARE(titlesOf(on[1]),
                 (QStringList{"Daily|Ctrl+1", "Today|Ctrl+2", "Week|Ctrl+3", "Overview|Ctrl+4"}));
        // With no focused window, New Task and every item of the second and third menus are
        // disabled, though their titles remain.
        auto none = menuModel(FocusedValues{}, false, {}, {}, {});
        QVERIFY(!none[0].items[0].enabled);
        QCOMPARE(none[0].items[0].title, QStringLiteral("New Task"));
        for (const auto& item : none[1].items)
            QVERIFY(!item.enabled);
        for (const auto& item : none[2].items)
            QVERIFY(!item.enabled);
        QCOMPARE(none[3].items[0].title, QStringLiteral("Check for Updates…"));
        QVERIFY(!none[3].items[0].enabled); // a build without an update address
        // Passing a callable as the third argument is what enables Check for Updates.
        QVERIFY(menuModel(FocusedValues{}, false, [] {}, {}, {})[3].items[0].enabled);
        QCOMPARE(none[0].items[1].title, QStringLiteral("Settings…"));
        QCOMPARE(none[0].items[1].shortcut, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    }

    void helpMenuAsksForAnUpdateCheck() {
        MainWindow window(context(), wednesday);
        QSignalSpy asked(&window, &MainWindow::checkForUpdatesRequested);
        // The menu bar's actions run File, Go, a third menu, then Help at index 3.
        QMenu* help = window.menuBar()->actions().at(3)->menu();
        QCOMPARE(help->actions().at(0)->text(), QStringLiteral("Check for Updates…"));
        help->actions().at(0)->trigger();
        QCOMPARE(asked.size(), 1);
    }

    void windowOpensOnStoredTabAndGoMenuSwitches() {
        // Stored index 1 is the Week tab; index 2, checked below, is Overview.
        Settings::shared().setTab(1);
        MainWindow window(context(), wednesday);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowShell* shell = window.rootView()->shell();
        QCOMPARE(shell->tab(), Tab::week);
        QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(shell->tab(), Tab::overview);
        // The file keeps the tab under the name it has always had, written once the page is on
        // screen.
        QTRY_COMPARE(Settings::shared().intValue(QStringLiteral("macTab")), 2);

        // Dailies on: Daily first, the Go items renumbered.
        Settings::shared().setDailyEnabled(true);
        // Once dailies are on, Ctrl+1 goes to Daily, not Today.
        QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(shell->tab(), Tab::daily);
        // The Go menu is rebuilt with four items when dailies turn on.
        QMenu* go = window.menuBar()->actions().at(1)->menu();
        QCOMPARE(go->title(), QStringLiteral("&Go"));
        QCOMPARE(go->actions().size(), 4);
        QCOMPARE(window.menuBar()->actions().at(0)->menu()->actions().at(0)->text(),
                 QStringLiteral("New Daily"));
        // The dock gains tiles once dailies are enabled.
        QCOMPARE(shell->dock()->tiles().empty(), false);

        // Off again while on the Daily tab: back to Today.
        Settings::shared().setDailyEnabled(false);
        // Turning dailies off while Daily is shown moves the shell to Today, since Daily no longer
        // exists.
        QCOMPARE(shell->tab(), Tab::today);
    }

    void everyVisitToATabBuildsAFreshPage() {
        RootView root(context(), wednesday);
        WindowShell* shell = root.shell();
        // QPointer turns null when the page is destroyed, which is how the test sees the old page
        // go.
        QPointer<TabPage> first = shell->page();
        QVERIFY(first);
        // page(Tab) returns only the live page: Today has one, Week none until visited.
        QCOMPARE(shell->page(Tab::today), first.data());
        QCOMPARE(shell->page(Tab::week), nullptr);
        shell->setTab(Tab::week);
        QVERIFY(shell->page() != first);
        // The old page is not destroyed at once, so the test waits for the pointer to clear.
        QVERIFY(test::waitUntil([&] { return first.isNull(); })); // the page left is gone
        shell->setTab(Tab::today);
        QVERIFY(shell->page());
        QCOMPARE(shell->page()->parentWidget(), shell);
        // After coming back to Today exactly one TabPage remains, a new one, not the page left
        // earlier.
        QVERIFY(test::waitUntil([&] { return shell->findChildren<TabPage*>().size() == 1; }));
    }

    // Shows `window` at the size these tests use, once it is on screen.
    static bool showAtTestSize(QWidget& window) {
        window.resize(1000, 700);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // The cover over the page while it comes in, if one is there.
    static Veil* pageVeil(WindowShell* shell) {
        // Hidden veils are skipped; only a visible one counts as covering the page.
        for (Veil* veil : shell->findChildren<Veil*>())
            if (veil->isVisible()) return veil;
        return nullptr;
    }

    void aNewPageGrowsInAsItFadesAndEndsAsIfItHadNot() {
        RootView root(context(), wednesday);
        QVERIFY(showAtTestSize(root));
        WindowShell* shell = root.shell();
        shell->setTab(Tab::week);
        Veil* veil = pageVeil(shell);
        QVERIFY(veil);
        QCOMPARE(veil->geometry(), shell->page()->geometry());
        // Jumping to a third of the duration freezes the fade mid-way: scale just under 1 and
        // progress strictly between 0 and 1.
        veil->animation()->setCurrentTime(veil->animation()->duration() / 3);
        QVERIFY(veil->scale() > 0.99 && veil->scale() < 1);
        QVERIFY(veil->progress() > 0 && veil->progress() < 1);
        const QImage between = shell->grab().toImage();
        veil->animation()->setCurrentTime(veil->animation()->duration());
        // The veil is removed after its animation ends, but not synchronously, so the test waits
        // for it.
        QVERIFY(test::waitUntil([&] { return !shell->findChild<Veil*>(); })); // no timer left
        const QImage after = shell->grab().toImage();
        // The frame mid-fade must differ from the final one, or the fade would not be visible at
        // all.
        QVERIFY(between != after);

        // The same as a window that opened on the tab, where nothing moved.
        root.hide();
        // A second window opening straight on Week has no fade; its grab must equal the one after
        // the fade, so the fade leaves nothing behind.
        Settings::shared().setTab(rawValue(Tab::week));
        RootView still(context(), wednesday);
        QVERIFY(showAtTestSize(still));
        QVERIFY(!still.shell()->findChild<Veil*>());
        QCOMPARE(still.shell()->grab().toImage(), after);
    }

    void aTabChosenMidFadeCarriesOnFromThereAndNothingFadesOffScreen() {
        RootView root(context(), wednesday);
        QVERIFY(showAtTestSize(root));
        WindowShell* shell = root.shell();
        shell->setTab(Tab::week);
        QPointer<Veil> first = pageVeil(shell);
        QVERIFY(first);
        // Freezing at half the duration records how far the fade got, for the next veil to
        // continue from.
        first->animation()->setCurrentTime(first->animation()->duration() / 2);
        const qreal reached = first->progress();
        shell->setTab(Tab::overview);
        QVERIFY(!first || !first->isVisible()); // went with its page
        Veil* next = pageVeil(shell);
        QVERIFY(next && next != first);
        // The new page's veil starts at the progress the old one reached rather than from zero, so
        // switching tabs mid-fade does not restart the fade.
        QCOMPARE(next->progress(), reached);
        QCOMPARE(next->geometry(), shell->page()->geometry());

        // Minimized or hidden, the window gets no veil on a tab change.
        root.showMinimized();
        QCOMPARE(pageVeil(shell), nullptr);
        shell->setTab(Tab::today);
        QCOMPARE(pageVeil(shell), nullptr);
        root.hide();
        shell->setTab(Tab::week);
        QCOMPARE(pageVeil(shell), nullptr);
    }

    void todayPageOpensQuickAddAndGetsTheKeysBackAfterIt() {
        RootView root(context(), wednesday);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowActive(&root));
        WindowShell* shell = root.shell();
        auto* today = qobject_cast<TodayView*>(shell->page());
        QVERIFY(today);
        QVERIFY(today->emptyDay());
        // Clicking the empty day's add button opens quick add, and focus moves into its panel.
        QTest::mouseClick(today->emptyDay()->addButton(), Qt::LeftButton);
        QVERIFY(shell->isAdding());
        QVERIFY(test::waitUntil(
            [&] { return shell->quickAddPanel()->isAncestorOf(QApplication::focusWidget()); }));
        // The task is added through the planner rather than typed: priority 8, on Wednesday.
        shell->planner().addTask(QStringLiteral("Buy milk"), 8, wednesday);
        shell->closeQuickAdd();
        QVERIFY(test::waitUntil([&] { return !today->parts().dayList.empty(); }));
        // After quick add closes, focus is back inside the Today page, so Down and then 3 set the
        // first task's priority to 3.
        QVERIFY(today->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
        QCOMPARE(context().tasks().at(0)->priority(), 3);
    }

    void backgroundDragMovesTheWindowOnlyPastTheDragDistance() {
        RootView root(context(), wednesday);
        QVERIFY(showAtTestSize(root));
        WindowShell* shell = root.shell();
        QSignalSpy moves(shell, &WindowShell::windowMoveStarted);
        // The threshold comes from the platform's style hints, so the offsets below scale with the
        // system setting.
        const int distance = QGuiApplication::styleHints()->startDragDistance();
        const QPoint start(900, 400);
        // Builds mouse events at a shell-local point and delivers them synchronously with
        // sendEvent, so the spy count can be checked straight after each one.
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                        Qt::MouseButtons held) {
            QMouseEvent event(type, at, shell->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(shell, &event);
        };
        const auto press = [&] {
            send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        };
        const auto release = [&](QPoint at) {
            send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        };
        const auto drag = [&](QPoint by) {
            send(QEvent::MouseMove, start + by, Qt::NoButton, Qt::LeftButton);
        };

        // A click, and a press that wanders less than the drag distance: the window stays.
        press();
        release(start);
        press();
        // Each move stays one pixel short on one axis; with a distance of 10 these are (9, 0) and
        // (0, -9).
        drag({distance - 1, 0});
        drag({0, 1 - distance});
        release(start + QPoint(0, 1 - distance));
        QCOMPARE(moves.count(), 0);
        // Past the distance with the button held: the move starts, once.
        press();
        // The two offsets add up to exactly the distance, e.g. (5, 5) for 10 or (3, 4) for 7;
        // neither axis alone reaches it, yet the move starts.
        drag({distance / 2, distance - distance / 2});
        QCOMPARE(moves.count(), 1);
        // Dragging further during the same press does not start a second move.
        drag({3 * distance, 0});
        QCOMPARE(moves.count(), 1);
        // A pointer moving with no button held starts nothing.
        send(QEvent::MouseMove, start + QPoint(0, 4 * distance), Qt::NoButton, Qt::NoButton);
        // Even after a fresh press and release, a move with no button held starts nothing.
        press();
        release(start);
        send(QEvent::MouseMove, start + QPoint(4 * distance, 0), Qt::NoButton, Qt::NoButton);
        QCOMPARE(moves.count(), 1);
    }

    void tabChosenJustBeforeTheWindowGoesIsStored() {
        // Starts from Today (0) so the stored value can only be 1 if the last choice made before
        // the window closed was saved.
        Settings::shared().setTab(0);
        {
            RootView root(context(), wednesday);
            root.shell()->setTab(Tab::overview);
            root.shell()->setTab(Tab::week);
        }
        // The window was destroyed at the end of the block; Week, the last tab chosen, was stored,
        // not Overview.
        QCOMPARE(Settings::shared().tab(), 1);
        RootView again(context(), wednesday);
        QCOMPARE(again.shell()->tab(), Tab::week);
    }

    void storedTabOutsideRangeOrDailyWhileOffOpensToday_data() {
        QTest::addColumn<int>("stored");
        // 3 is Daily's index, invalid while dailies are off; -1 and 9 are outside every tab, so
        // all three rows must open on Today.
        QTest::newRow("daily while off") << 3;
        QTest::newRow("negative") << -1;
        QTest::newRow("too large") << 9;
    }
    void storedTabOutsideRangeOrDailyWhileOffOpensToday() {
        QFETCH(int, stored);
        Settings::shared().setTab(stored);
        RootView root(context(), wednesday);
        QCOMPARE(root.shell()->tab(), Tab::today);
    }

    void spreadPlacesUnplannedAndMarksTheWeek() {
        auto onWednesday = task("existing", 5, wednesday);
        auto high = task("high", 9, std::nullopt);
        auto mid = task("mid", 5, std::nullopt);
        auto low = task("low", 1, std::nullopt);
        for (const auto& t : {onWednesday, low, mid, high})
            context().insert(t);
        RootView root(context(), wednesday);
        WindowShell* shell = root.shell();
        Planner* planner = root.planner();
        QVERIFY(shell->focusedValues().spreadWeek);
        QVERIFY(!planner->weekIsPlanned());
        // Four days remain (Wednesday … Saturday) and four tasks are open, so each day gets one;
        // the unplanned ones go in priority order to Thursday, Friday and Saturday.
        shell->focusedValues().spreadWeek->run();
        // Four days, four open tasks: share 1; Wednesday is already full.
        QVERIFY(sameInstant(*high->day(), day(4, 4)));
        QVERIFY(sameInstant(*mid->day(), day(4, 5)));
        QVERIFY(sameInstant(*low->day(), day(4, 6)));
        // The planned week is stored as the epoch seconds of its start, Sunday 31 March.
        QCOMPARE(Settings::shared().plannedWeek(), double(day(3, 31).toSecsSinceEpoch()));
        QVERIFY(planner->weekIsPlanned());
        // The spread action leaves the focused values once the week is planned, but only on a
        // later update, hence QTRY.
        QTRY_VERIFY(!root.shell()->focusedValues().spreadWeek);

        // Added to Unplanned afterwards: lands on the earliest day below the share at once.
        planner->addTask(QStringLiteral("late"), 5, std::nullopt);
        const auto& late = context().tasks().back();
        QCOMPARE(late->title(), QStringLiteral("late"));
        QVERIFY(late->day() && sameInstant(*late->day(), wednesday));
        // With a day it stays there.
        planner->addTask(QStringLiteral("fixed"), 5, day(4, 6));
        QVERIFY(sameInstant(*context().tasks().back()->day(), day(4, 6)));

        // Another week start makes the week count as not planned.
        Settings::shared().setResetWeekday(2);
        QVERIFY(!planner->weekIsPlanned());
        planner->addTask(QStringLiteral("stays"), 5, std::nullopt);
        QVERIFY(!context().tasks().back()->day());
    }

    void replanRestOfWeek() {
        auto a = task("a", 3, wednesday);
        auto b = task("b", 9, day(4, 6));
        auto c = task("c", 5, std::nullopt);
        auto done = task("done", 10, day(4, 4));
        done->setCompletedAt(day(4, 4));
        auto dropped = task("dropped", 10, std::nullopt);
        dropped->setDroppedAt(day(4, 2));
        for (const auto& t : {a, b, c, done, dropped})
            context().insert(t);
        Planner planner(context(), wednesday);
        // The shell is built straight on a planner here, without a RootView.
        WindowShell shell(planner);
        auto monday = task("monday", 8, day(4, 1)); // an earlier day of the week stays
        context().insert(monday);
        // monday was inserted after the planner was built, so evaluate is called to pick it up
        // before replanning.
        planner.evaluate();
        // The open tasks a (3), b (9) and c (5) are spread over Wednesday … Saturday by priority:
        // b Wednesday, c Thursday, a Friday.
        shell.focusedValues().replanWeek->run();
        QVERIFY(sameInstant(*b->day(), wednesday));
        QVERIFY(sameInstant(*c->day(), day(4, 4)));
        QVERIFY(sameInstant(*a->day(), day(4, 5)));
        // Done and dropped tasks are not moved, and a task on an earlier day of the week keeps its
        // day.
        QVERIFY(sameInstant(*done->day(), day(4, 4)));
        QVERIFY(!dropped->day());
        QVERIFY(sameInstant(*monday->day(), day(4, 1)));
        QVERIFY(planner.weekIsPlanned());
    }

    void duplicateSweepKeepsEarliestListed() {
        auto first = task("first", 5, std::nullopt);
        auto copy = task("copy", 5, std::nullopt);
        // A shared id makes copy a duplicate of first; it is inserted last, after other.
        copy->setId(first->id());
        auto other = task("other", 5, std::nullopt);
        for (const auto& t : {first, other, copy})
            context().insert(t);
        context().save();
        {
            RootView root(context(), wednesday);
            // Building the RootView runs the sweep, which keeps first, the earliest listed, and
            // removes copy.
            QCOMPARE(context().tasks().size(), size_t(2));
            QCOMPARE(context().tasks()[0], first);
            QCOMPARE(context().tasks()[1], other);
            QCoreApplication::processEvents(); // the sweep's own deletions re-run it once

            // A change that keeps the number of tasks runs no sweep.
            auto again = task("again", 5, std::nullopt);
            again->setId(first->id());
            // Replacing other with another duplicate of first keeps the count at 2, so no sweep
            // runs and the duplicate survives for now.
            context().remove(other);
            context().insert(again);
            root.evaluate();
            QCOMPARE(context().tasks().size(), size_t(2));
            // One more task changes the count: the sweep runs and removes the copy.
            context().insert(task("new", 5, std::nullopt));
            // The count is now 3, so the sweep runs again and removes again, leaving first and
            // new.
            root.evaluate();
            QCOMPARE(context().tasks().size(), size_t(2));
            QCOMPARE(context().tasks()[1]->title(), QStringLiteral("new"));
        }
        context().save();
        const QString path = container->path();
        container.reset();
        // Reopening the file shows the sweep's deletions were saved, not just made in memory.
        container = std::make_unique<ModelContainer>(path);
        QCOMPARE(context().tasks().size(), size_t(2));
    }

    // Copies listed at the same moment (a copied store on two mirrored devices): the record
    // the mirror names first stays, whichever the store holds first.
    void duplicateSweepBreaksEqualListingTimesByTheSharedName() {
        auto mine = task("mine", 5, std::nullopt);
        auto theirs = task("theirs", 5, std::nullopt);
        theirs->setId(mine->id());
        context().insert(mine);
        context().insert(theirs);
        context().save();
        // The shared name decides between copies listed at the same moment; "0-theirs" sorts
        // first, so theirs stays though inserted second.
        context().setSharedNames([&](const Record& r) {
            return &r == theirs.get() ? QStringLiteral("0-theirs") : QStringLiteral("1-mine");
        });
        RootView root(context(), wednesday);
        QCOMPARE(context().tasks().size(), size_t(1));
        QCOMPARE(context().tasks()[0], theirs);
        // Clears the naming function once the check is done.
        context().setSharedNames({});
    }

    void carryOverRunsWhenTodayOrWeekStartChanges() {
        auto monday = task("monday", 5, day(4, 1));
        auto tuesday = task("tuesday", 5, day(4, 2));
        auto lastSaturday = task("last saturday", 5, day(3, 30));
        auto doneMonday = task("done monday", 5, day(4, 1));
        doneMonday->setCompletedAt(day(4, 1));
        for (const auto& t : {monday, tuesday, lastSaturday, doneMonday})
            context().insert(t);
        // Opening on Wednesday carries the open Monday and Tuesday tasks of this week forward to
        // today.
        RootView root(context(), wednesday);
        QVERIFY(sameInstant(*monday->day(), wednesday));
        QVERIFY(sameInstant(*tuesday->day(), wednesday));
        // firstDay keeps the original day: the carry forward is not counted as a move.
        QVERIFY(sameInstant(*monday->firstDay(), day(4, 1))); // not a move
        // 30 March falls in the week before Sunday 31 March, so it is not carried but counted as
        // the one leftover.
        QVERIFY(sameInstant(*lastSaturday->day(), day(3, 30)));
        QVERIFY(sameInstant(*doneMonday->day(), day(4, 1)));
        QCOMPARE(root.leftovers().size(), size_t(1));

        // A task arriving later on an earlier day stays until a key changes.
        auto arriving = task("arriving", 5, day(4, 2));
        context().insert(arriving);
        root.evaluate();
        QVERIFY(sameInstant(*arriving->day(), day(4, 2)));
        // A new today re-runs carry over, so the late arrival moves to Thursday 4 April.
        root.setToday(day(4, 4));
        QVERIFY(sameInstant(*arriving->day(), day(4, 4)));

        // A new week start re-runs it too (weeks from Monday: 1 … 7 April).
        auto tuesdayAgain = task("tuesday again", 5, day(4, 2));
        context().insert(tuesdayAgain);
        root.evaluate();
        QVERIFY(sameInstant(*tuesdayAgain->day(), day(4, 2)));
        // Starting weeks on Monday changes the week and re-runs carry over; today is now 4 April,
        // and 30 March is still before the week.
        Settings::shared().setResetWeekday(2);
        QVERIFY(sameInstant(*tuesdayAgain->day(), day(4, 4)));
        QVERIFY(sameInstant(*lastSaturday->day(), day(3, 30)));
    }

    void reviewSheetStaysWhileLeftoversRemain() {
        // 28 March is in the previous week, so this task is a leftover and the review sheet must
        // appear.
        auto leftover = task("from last week", 6, day(3, 28));
        context().insert(leftover);
        MainWindow window(context(), wednesday);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ReviewSheet* review = window.rootView()->reviewSheet();
        QTRY_VERIFY(review->isShown());
        QWidget* card = review->sheet();
        // A sheet inside the window, centred on its content, at its full size.
        QCOMPARE(card->window(), &window);
        // The card's full size, 480 by 640, placed by sheetCardRect within the root view.
        QCOMPARE(card->size(), QSize(480, 640));
        QCOMPARE(QRect(card->mapTo(window.rootView(), QPoint()), card->size()),
                 sheetCardRect(window.rootView()->rect(), ReviewSheet::size));

        // No way to close it by hand.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // A click at (5, 5) in the root view, outside the card, must not dismiss it.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          window.rootView()->mapTo(&window, QPoint(5, 5)));
        QVERIFY(review->isShown());
        QCOMPARE(review->sheet(), card);

        // The window's own commands are off while it is up; a Go shortcut does nothing.
        QMenu* file = window.menuBar()->actions().at(0)->menu();
        QVERIFY(!file->actions().at(0)->isEnabled());
        // Ctrl+2 would open Week with dailies off; while the sheet is up it does nothing.
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(window.rootView()->shell()->tab(), Tab::today);

        // Dropping the only leftover empties the list, so the sheet hides and the File commands
        // are enabled again.
        leftover->setDroppedAt(QDateTime::currentDateTime());
        QTRY_VERIFY(!review->isShown());
        QVERIFY(file->actions().at(0)->isEnabled());
    }

    void anotherProcessesToggleReachesTheWindow() {
        auto open = task("toggle me", 5, wednesday);
        context().insert(open);
        context().save();
        RootView root(context(), wednesday);
        QCOMPARE(root.todaysTasks().size(), size_t(1));
        QVERIFY(!root.todaysTasks()[0]->isDone());
        // A second container on the same file stands for another process: its toggle is saved, and
        // the first window must see it within 1000 ms.
        auto elsewhere = std::make_unique<ModelContainer>(container->path());
        elsewhere->mainContext().tasks()[0]->toggle(QDateTime::currentDateTime());
        elsewhere->mainContext().save();
        QTRY_VERIFY_WITH_TIMEOUT(root.todaysTasks()[0]->isDone(), 1000);
    }
};

QUILLET_TEST_MAIN(ShellTest)
#include "test_shell.moc"
