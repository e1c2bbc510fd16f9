// The Today page on a real store: what the header, bar and rows show, the keys, double-click
// and menu on the selection, the delayed check of a row, and the all-done card.
#include "look/clamped_text.h"
#include "look/hint.h"
#include "look/page_header.h"
#include "look/palette.h"
#include "look/progress_line.h"
#include "page_fixture.h"
#include "presentation/today_rules.h"
#include "test_support.h"
#include "views/plan/all_done.h"
#include "views/plan/check_circle.h"
#include "views/plan/empty_day.h"
#include "views/plan/follow_up_sheet.h"
#include "views/plan/priority_badge.h"
#include "views/plan/task_editor.h"
#include "views/plan/task_row.h"
#include "views/plan/today_list.h"
#include "views/plan/today_view.h"
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

using namespace quillet;
using test::day;

namespace {

const QDateTime wednesday = day("2024-03-13"); // in a week from Sunday, March 10

// The list keeps its selection as a set of ids, so tasks are turned into ids before selecting or
// comparing; a task given twice counts once.
QSet<QUuid> ids(const TaskList& tasks) {
    QSet<QUuid> set;
    for (const auto& task : tasks)
        set.insert(task->id());
    return set;
}

// Titles in the order of the list's rows, which is the on-screen order.
QStringList titles(const std::vector<TaskRow*>& rows) {
    QStringList out;
    for (TaskRow* row : rows)
        out << row->task()->title();
    return out;
}

// The sounds asked for, as "ding" and "bloom".
QStringList sounds(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& args : spy)
        out << (args.at(0).toBool() ? "bloom" : "ding");
    return out;
}

// Sends a single KeyPress straight to the widget, so a test can mark the key as auto-repeated,
// which the key-repeat cases need.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {},
           const QString& text = QString(), bool autoRepeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// QtTest calls init before each test and cleanup after it, so every test starts on a fresh page
// with Wednesday as today and an empty store.
class TodayTest : public QObject {
    Q_OBJECT
    test::PageFixture<TodayView> fixture;
    TodayView* view() { return fixture.page(); }
    TodayList* list() { return view()->list(); }
    TaskRow* row(const TaskPtr& task) { return list()->rowFor(task.get()); }
    // Replaces the list's whole selection with the ids of the given tasks.
    void select(const TaskList& tasks) { list()->setSelection(ids(tasks)); }
    // Every task added this way is planned on Wednesday, today in these tests, at priority 5
    // unless told otherwise.
    TaskPtr add(const QString& title, qint64 priority = 5) {
        return fixture.add(title, priority, wednesday);
    }

private slots:
    void init() { fixture.open(wednesday); }
    void cleanup() { fixture.close(); }

    // Worked rows: two open and one done give "1 of 3 done" and a bar of 1/3; one open, three
    // follow-ups and one done give "1 of 2 done" and 0.5, as follow-ups count in neither number;
    // with no open or done task the subtitle is only the date and the bar is hidden.
    void headerAndBarFollowTheDay_data() {
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("followUps");
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<double>("bar");
        QTest::newRow("nothing planned") << 0 << 0 << 0 << "March 13" << false << 0.0;
        QTest::newRow("only done") << 0 << 0 << 2 << "March 13 · All 2 done" << true << 1.0;
        QTest::newRow("only open follow-ups") << 0 << 2 << 0 << "March 13" << false << 0.0;
        QTest::newRow("one of three") << 2 << 0 << 1 << "March 13 · 1 of 3 done" << true << 1.0 / 3;
        QTest::newRow("follow-ups count in neither")
            << 1 << 3 << 1 << "March 13 · 1 of 2 done" << true << 0.5;
    }
    void headerAndBarFollowTheDay() {
        QFETCH(int, open);
        QFETCH(int, followUps);
        QFETCH(int, done);
        QFETCH(QString, subtitle);
        QFETCH(bool, barShown);
        QFETCH(double, bar);
        for (int i = 0; i < open; ++i)
            add(QStringLiteral("open %1").arg(i));
        for (int i = 0; i < followUps; ++i)
            add(QStringLiteral("Follow up: call %1").arg(i));
        for (int i = 0; i < done; ++i)
            fixture.addDone(QStringLiteral("done %1").arg(i), 5, wednesday);
        // A task on another day and an unplanned one are added to every row; the row count below
        // shows neither appears on the page.
        fixture.add("another day", 5, day("2024-03-14"));
        fixture.add("unplanned", 5, std::nullopt);

        QCOMPARE(view()->title(), QStringLiteral("Wednesday"));
        QCOMPARE(view()->subtitle(), subtitle);
        QCOMPARE(view()->progress()->isShown(), barShown);
        QVERIFY(qAbs(view()->progress()->value() - bar) < 1e-9);
        const bool empty = open + followUps + done == 0;
        // The empty-day view is there only when the day has no task of any of the three kinds.
        QCOMPARE(view()->emptyDay() != nullptr, empty);
        QCOMPARE(list()->rows().size(), size_t(open + followUps + done));
        QCOMPARE(list()->followUpsHeader()->isVisibleTo(list()), followUps > 0);
        QCOMPARE(list()->doneHeader()->isVisibleTo(list()), done > 0);
    }

    void rowsComeInSectionsWithTheLegendLast() {
        // Added in store order low, finished, follow-up, high; on screen the open tasks come first
        // by priority, high before low, then the follow-ups, then the done tasks.
        auto low = add("low", 2);
        fixture.addDone("finished", 9, wednesday);
        add("Follow up: invoice", 8);
        add("high", 9);
        QVERIFY(fixture.show());
        QCOMPARE(titles(list()->rows()),
                 QStringList({"high", "low", "Follow up: invoice", "finished"}));
        QCOMPARE(list()->followUpsHeader()->text(), QStringLiteral("Follow-ups"));
        QCOMPARE(list()->doneHeader()->text(), QStringLiteral("Done"));
        // On screen: open rows, the follow-up header and row, the done header and row, legend.
        QVERIFY(row(low)->y() < list()->followUpsHeader()->y());
        QVERIFY(list()->doneHeader()->y() < list()->rows().back()->y());
        QVERIFY(list()->rows().back()->y() < list()->legend()->y());
        QStringList legend;
        // The hints are read in the order findChildren returns them, which the expected list
        // fixes.
        for (Hint* hint : list()->legend()->findChildren<Hint*>())
            legend << hint->keys() + " " + hint->text();
        QCOMPARE(legend, QStringList({"↑↓ Select", "space Done", "⇧space Done for now",
                                      "1–0 Priority", "⏎ Edit", "⌫ Delete"}));
    }

    void rowShowsTheTaskAndItsDoneLook() {
        auto open = add("Buy milk", 8);
        auto done = fixture.addDone("Post letter", 3, wednesday);
        TaskRow* openRow = row(open);
        QCOMPARE(openRow->title()->text(), QStringLiteral("Buy milk"));
        QCOMPARE(openRow->badge()->text(), QStringLiteral("8"));
        QVERIFY(!openRow->checkCircle()->isDone());
        QVERIFY(!openRow->title()->isStruckOut());
        QCOMPARE(openRow->title()->color(), Palette::ink());
        QCOMPARE(openRow->badge()->opacity(), 1.0);

        TaskRow* doneRow = row(done);
        QVERIFY(doneRow->checkCircle()->isDone());
        QVERIFY(doneRow->title()->isStruckOut());
        QCOMPARE(doneRow->title()->color(), Palette::inkSecondary());
        // A done row dims its badge to half opacity and turns its title to the secondary ink,
        // struck out.
        QCOMPARE(doneRow->badge()->opacity(), 0.5);

        // A change of the record shows in the same row.
        open->setTitle("Buy oat milk");
        open->setPriority(2);
        fixture.render();
        // The re-render updates the same row object instead of building a new one.
        QCOMPARE(row(open), openRow);
        QCOMPARE(openRow->title()->text(), QStringLiteral("Buy oat milk"));
        QCOMPARE(openRow->badge()->text(), QStringLiteral("2"));
    }

    void longTitleTakesTwoLinesThenElides() {
        // Sixty words of "word", 299 characters, far more than two lines hold at the row's width.
        auto task = add(QStringLiteral("word ").repeated(60).trimmed());
        QVERIFY(fixture.show());
        ClampedText* title = row(task)->title();
        const QStringList lines = title->lines(title->width());
        QCOMPARE(lines.size(), 2);
        // U+2026 is the ellipsis that ends a clipped last line.
        QVERIFY(lines.back().endsWith(QChar(0x2026)));
        QVERIFY(title->isElided());
        // The widget's height equals heightForWidth, so the layout reserves both lines.
        QCOMPARE(title->height(), title->heightForWidth(title->width()));
        // A short title keeps one line; a line break starts a second one.
        QCOMPARE(title->lines(400).size(), 2);
        task->setTitle("one\ntwo");
        fixture.render();
        QCOMPARE(title->lines(400), QStringList({"one", "two"}));
        QVERIFY(!title->isElided());
    }

    void manyTasksScrollWithTheLegendLast() {
        for (int i = 0; i < 40; ++i)
            add(QStringLiteral("Task %1").arg(i), i % 10 + 1);
        QVERIFY(fixture.show());
        QVERIFY(list()->verticalScrollBar()->maximum() > 0);
        QWidget* legend = list()->legend();
        QVERIFY(legend->y() > list()->rows().back()->geometry().bottom());
        // The legend sits below the last row and inside the scrolled content, not past its end.
        QVERIFY(legend->geometry().bottom() <= list()->widget()->height());
        // Down to the end: the last row comes into view.
        list()->setFocus();
        // End selects the last row and scrolls it into view, moving the scroll bar off zero.
        QTest::keyClick(list(), Qt::Key_End);
        TaskRow* last = list()->rows().back();
        QVERIFY(list()->selection().contains(last->task()->id()));
        QVERIFY(list()->verticalScrollBar()->value() > 0);
    }

    void keysWorkWithoutAClickFirst() {
        auto task = add("first");
        QVERIFY(fixture.show());
        // The list has focus as soon as the page is shown.
        QVERIFY(list()->hasFocus());
        // Down with nothing selected selects the first row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(list()->selection(), ids({task}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_9);
        QCOMPARE(task->priority(), 9);
    }

    void clicksSelectRows() {
        // Priorities 9, 8 and 7 put a, b and c in that order on screen, so Shift-clicking c
        // selects the range a to c, and Ctrl-clicking b takes it out.
        auto a = add("a", 9), b = add("b", 8), c = add("c", 7);
        QVERIFY(fixture.show());
        QTest::mouseClick(row(a)->title(), Qt::LeftButton);
        QCOMPARE(list()->selection(), ids({a}));
        QTest::mouseClick(row(c)->title(), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(list()->selection(), ids({a, b, c}));
        QTest::mouseClick(row(b)->title(), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(list()->selection(), ids({a, c}));
        // Shift extends from the row clicked last.
        QTest::keyClick(list(), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(list()->selection(), ids({a, b}));
        // A click on the legend, not on any row, clears the selection.
        QTest::mouseClick(list()->legend(), Qt::LeftButton);
        QVERIFY(list()->selection().isEmpty());
    }

    void spaceTogglesEachSelectedTaskAndDingsOnce() {
        auto a = add("a"), b = add("b"), c = fixture.addDone("c", 5, wednesday);
        add("stays open"); // keeps the celebration out of this test
        QSignalSpy chime(view(), &TabPage::chimeRequested);
        select({a, b, c});
        // A mixed selection completes the open tasks and leaves the done one as it is, with a
        // single ding for the batch.
        QTest::keyClick(list(), Qt::Key_Space);
        QVERIFY(a->isDone() && b->isDone());
        QVERIFY(!c->isDone());
        QCOMPARE(sounds(chime), QStringList({"ding"}));

        // Only done tasks selected: all reopen, without a sound.
        fixture.render();
        select({a, b});
        QTest::keyClick(list(), Qt::Key_Space);
        QVERIFY(!a->isDone() && !b->isDone());
        // Reopening plays no sound, so the count stays at one.
        QCOMPARE(chime.count(), 1);

        // Nothing selected, or a held-down space: ignored.
        list()->clearSelection();
        QTest::keyClick(list(), Qt::Key_Space);
        select({a});
        // An auto-repeated space is ignored, and so was the space pressed with nothing selected,
        // so the task stays open.
        press(list(), Qt::Key_Space, {}, " ", true);
        QVERIFY(!a->isDone());
    }

    void spaceStartsFromWhatAnotherProgramJustWrote() {
        auto a = add("a");
        add("stays open");
        // Saved first, so the second container opened on the same file sees the task.
        fixture.context().save();
        { // another program checks it off; this window has not looked at the file since
            ModelContainer other(fixture.storePath());
            // The other container marks the task done one hour into Wednesday and saves it to the
            // file.
            other.mainContext().tasks().at(0)->toggle(wednesday.addSecs(3600));
            other.mainContext().save();
        }
        select({a});
        QTest::keyClick(list(), Qt::Key_Space);
        QVERIFY(!a->isDone()); // reopened: the two toggles cancel out
        // The reopening reached the file, as a fresh container reading it shows.
        QVERIFY(!ModelContainer(fixture.storePath()).mainContext().tasks().at(0)->isDone());
    }

    void shiftSpaceFollowsUpTheFirstOpenTaskInTheShellsOrder() {
        auto done = fixture.addDone("done", 9, wednesday);
        auto earlier = add("earlier in the store", 2);
        auto later = add("later in the store, higher on screen", 9);
        // The selection holds a done task, the higher task on screen and the one added earlier;
        // Shift+Space skips the done task and takes the first open task in store order.
        select({done, later, earlier});
        QTest::keyClick(list(), Qt::Key_Space, Qt::ShiftModifier);
        QVERIFY(view()->followUpSheet());
        QCOMPARE(view()->followUpSheet()->task(), earlier);
        QCOMPARE(fixture.host()->top(), view()->followUpSheet());
        fixture.host()->dismiss(view()->followUpSheet());

        // Only done tasks: nothing opens.
        QTRY_VERIFY(!view()->followUpSheet());
        select({done});
        // With only done tasks selected, spacePressed returns false and opens no sheet.
        QVERIFY(!view()->spacePressed(true));
        QVERIFY(!view()->followUpSheet());
    }

    void digitsSetThePriorityOfTheSelection() {
        auto a = add("a", 1), b = add("b", 2), c = add("c", 3), d = add("d", 4);
        select({a, b, c});
        // The digit sets priority 7 on the three selected tasks and leaves d at 4.
        QTest::keyClick(list(), Qt::Key_7);
        QCOMPARE(QList<qint64>({a->priority(), b->priority(), c->priority(), d->priority()}),
                 QList<qint64>({7, 7, 7, 4}));
        // The 0 key means priority 10.
        QTest::keyClick(list(), Qt::Key_0);
        QCOMPARE(QList<qint64>({a->priority(), b->priority(), c->priority()}),
                 QList<qint64>({10, 10, 10}));
        // Unlike space, an auto-repeated digit is still applied.
        press(list(), Qt::Key_3, {}, "3", true); // key repeat counts too
        QCOMPARE(a->priority(), 3);
        // Ctrl with a digit belongs to the menu (the tabs), not to the list.
        QVERIFY(!view()->digitPressed("x"));
        press(list(), Qt::Key_5, Qt::ControlModifier, "5");
        QCOMPARE(a->priority(), 3);
    }

    void returnAndDoubleClickEditTheFirstInTheShellsOrder() {
        auto first = add("first in the store", 1);
        auto second = add("second, higher on screen", 9);
        // Return edits the first selected task in store order, not the one higher on screen.
        select({second, first});
        QTest::keyClick(list(), Qt::Key_Return);
        QVERIFY(view()->editor());
        QCOMPARE(view()->editor()->task(), first);
        QCOMPARE(fixture.host()->top(), view()->editor());
        view()->editor()->done();
        // The editor leaves the view later than done() returns, so its going is polled.
        QTRY_VERIFY(!view()->editor());

        QVERIFY(fixture.show());
        QTest::mouseClick(row(second)->title(), Qt::LeftButton);
        // The single click selects the row; the double-click then opens the editor on that row's
        // task.
        QTest::mouseDClick(row(second)->title(), Qt::LeftButton);
        QVERIFY(view()->editor());
        QCOMPARE(view()->editor()->task(), second);
    }

    void deleteRemovesTheSelection() {
        auto a = add("a"), b = add("b"), c = add("c");
        select({a, c});
        QTest::keyClick(list(), Qt::Key_Delete);
        // Delete removes both selected tasks from the store and empties the selection.
        QCOMPARE(fixture.context().tasks(), TaskList({b}));
        QVERIFY(list()->selection().isEmpty());
        fixture.render();
        select({b});
        // Backspace deletes the selection just as Delete does.
        QTest::keyClick(list(), Qt::Key_Backspace);
        QVERIFY(fixture.context().tasks().empty());
        // Nothing selected: the key is still taken and only clears the (empty) selection.
        QVERIFY(view()->deleteSelection());
    }

    void aTaskThatLeftTheDayLeavesTheSelection() {
        auto task = add("moves away");
        add("stays");
        select({task});
        // Moving the task to Friday, stamped at Wednesday, takes it off the page on the next
        // render, and its id leaves the selection.
        task->move(day("2024-03-15"), wednesday);
        fixture.render();
        QVERIFY(list()->selection().isEmpty());
        // Space now finds no selected task and changes nothing.
        QTest::keyClick(list(), Qt::Key_Space);
        QVERIFY(!task->isDone());
        // Even an id kept by hand reaches only what the page shows.
        QVERIFY(view()->tasksFor(ids({task})).empty());
    }

    void menuActsOnTheSelection() {
        auto a = add("a"), b = add("b");
        QPointer<QMenu> single = view()->menu(ids({a}));
        QCOMPARE(single->actions().at(0)->text(), QStringLiteral("Edit…"));
        // Triggering the single task's first action, Edit…, opens the editor on that task.
        single->actions().at(0)->trigger();
        QCOMPARE(view()->editor()->task(), a);
        // The test owns the menus it asks for and deletes each one when done with it.
        delete single;

        QPointer<QMenu> both = view()->menu(ids({a, b}));
        QCOMPARE(both->actions().at(0)->text(), QStringLiteral("Priority"));
        both->actions().at(0)->menu()->actions().at(6)->trigger(); // "4"
        QCOMPARE(a->priority(), 4);
        QCOMPARE(b->priority(), 4);
        delete both;

        // On the list's empty space: a menu of nothing to act on.
        QPointer<QMenu> none = view()->menu({});
        for (QAction* action : none->actions())
            QVERIFY(action->isSeparator() || !action->isEnabled());
        delete none;
    }

    void emptyDayOffersQuickAdd() {
        QVERIFY(view()->emptyDay());
        QCOMPARE(view()->emptyDay()->message(), QStringLiteral("Nothing planned for today"));
        QCOMPARE(AddTaskButton::shortcutText(), QStringLiteral("Ctrl+N"));
        // The spy counts the page's request for a new task, which the empty day's add button
        // sends.
        QSignalSpy add(view(), &TabPage::newItemRequested);
        QVERIFY(fixture.show());
        QTest::mouseClick(view()->emptyDay()->addButton(), Qt::LeftButton);
        QCOMPARE(add.count(), 1);
    }

    void checkCircleCompletesAfterAShortDelay() {
        auto task = add("check me");
        add("keeps the day open");
        QSignalSpy chime(view(), &TabPage::chimeRequested);
        QVERIFY(fixture.show());
        TaskRow* taskRow = row(task);
        CheckCircle* circle = taskRow->checkCircle();
        // Timed from the click, so the check below can show the task was completed only after the
        // row's delay.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(circle, Qt::LeftButton, {}, circle->rect().center());
        // Shown done at once, with the ding; the task itself is still open.
        QVERIFY(taskRow->showsDone());
        QVERIFY(circle->isDone());
        QVERIFY(taskRow->title()->isStruckOut());
        QVERIFY(!task->isDone());
        QCOMPARE(sounds(chime), QStringList({"ding"}));
        // A second click while the check is pending does nothing.
        QTest::mouseClick(circle, Qt::LeftButton, {}, circle->rect().center());
        QCOMPARE(chime.count(), 1);

        QVERIFY(test::waitUntil([&] { return task->isDone(); }));
        // 20 ms of slack for timer precision.
        QVERIFY(clock.elapsed() >= TaskRow::checkDelayMs - 20);
        // Waits past a further full delay, so a check scheduled by the second click would have run
        // by now.
        QTest::qWait(TaskRow::checkDelayMs + 100);
        QVERIFY(task->isDone()); // not reopened by the ignored click
        // The done task moves to the end of the list, into the done section.
        QCOMPARE(titles(list()->rows()).back(), QStringLiteral("check me"));

        // A done task's circle reopens it at once, silently.
        TaskRow* doneRow = row(task);
        QTest::mouseClick(doneRow->checkCircle(), Qt::LeftButton, {},
                          doneRow->checkCircle()->rect().center());
        // A done task's circle reopens it at once, without the delay, and with no sound.
        QVERIFY(!task->isDone());
        QCOMPARE(chime.count(), 1);
    }

    void pendingCheckOfADeletedTaskDoesNothing() {
        auto task = add("deleted while pending");
        auto other = add("same id, another record");
        QVERIFY(fixture.show());
        // check() starts the same delayed check as a click on the circle.
        row(task)->check();
        fixture.context().remove(task);
        // Waits past the delay, so the pending check has had its chance to run.
        QTest::qWait(TaskRow::checkDelayMs + 150);
        QVERIFY(!task->isDone());
        QVERIFY(!other->isDone());
        QCOMPARE(fixture.context().tasks(), TaskList({other}));
    }

    void pendingCheckFindsItsTaskByIdAfterItWasReplaced() {
        auto task = add("replaced while pending");
        row(task)->check();
        // The record goes; one with the same id (as after a restore) takes its place.
        auto copy = std::make_shared<TodoTask>(task->title(), 5, wednesday);
        copy->setId(task->id());
        fixture.context().remove(task);
        fixture.context().insert(copy);
        // The pending check finds its task by id, so it completes the copy and leaves the removed
        // record open.
        QVERIFY(test::waitUntil([&] { return copy->isDone(); }));
        QVERIFY(!task->isDone());
    }

    // The card and the bloom appear when the last open task leaves by completion, deletion, moving
    // or unplanning while a done task or a follow-up is still on the day; open follow-ups do not
    // count as open; when the day is left with no task, nothing shows.
    void celebration_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("withDone");
        QTest::addColumn<bool>("withFollowUp");
        QTest::addColumn<bool>("card");
        QTest::newRow("complete the last open, done remain") << "space" << true << false << true;
        QTest::newRow("complete the only task") << "space" << false << false << true;
        QTest::newRow("follow-ups don't hold it back") << "space" << false << true << true;
        QTest::newRow("delete the last open, done remain") << "delete" << true << false << true;
        QTest::newRow("delete the only task") << "delete" << false << false << false;
        QTest::newRow("move the last open away, a follow-up remains")
            << "move" << false << true << true;
        QTest::newRow("move the only task away") << "move" << false << false << false;
        QTest::newRow("unplan from the menu, done remain") << "unplan" << true << false << true;
    }
    void celebration() {
        QFETCH(QString, action);
        QFETCH(bool, withDone);
        QFETCH(bool, withFollowUp);
        QFETCH(bool, card);
        auto last = add("last open");
        if (withDone) fixture.addDone("done earlier", 5, wednesday);
        if (withFollowUp) add("Follow up: waiting");
        QSignalSpy chime(view(), &TabPage::chimeRequested);
        select({last});
        if (action == "space") QTest::keyClick(list(), Qt::Key_Space);
        if (action == "delete") QTest::keyClick(list(), Qt::Key_Delete);
        if (action == "move") last->move(day("2024-03-15"), wednesday);
        if (action == "unplan") {
            QPointer<QMenu> menu = view()->menu(ids({last}));
            // The sub-menu of the sixth action; its last entry unplans the task, as the check on
            // day() below confirms.
            QMenu* moveTo = menu->actions().at(5)->menu();
            moveTo->actions().last()->trigger();
            delete menu;
            QVERIFY(!last->day());
        }
        fixture.render();
        // In every row the card and the bloom sound come or stay away together.
        QCOMPARE(view()->allDone() != nullptr, card);
        QCOMPARE(sounds(chime).contains("bloom"), card);
    }

    void noCelebrationWhileOpenTasksRemainOrForTheFirstState() {
        auto a = add("a");
        add("b");
        QSignalSpy chime(view(), &TabPage::chimeRequested);
        select({a});
        QTest::keyClick(list(), Qt::Key_Space);
        fixture.render();
        // One task is still open, so no card appears.
        QVERIFY(!view()->allDone());
        // A page that first sees a day with nothing open raises nothing.
        fixture.close();
        fixture.open(wednesday);
        // This page first sees the day after reopening with no open task, so adding a done task
        // raises no card.
        fixture.addDone("done", 5, wednesday);
        QVERIFY(!view()->allDone());
    }

    void allDoneCardGoesOnAClickOrAfterItsWait() {
        auto task = add("only");
        QVERIFY(fixture.show());
        select({task});
        QTest::keyClick(list(), Qt::Key_Space);
        fixture.render();
        QPointer<AllDone> card = view()->allDone();
        QVERIFY(card);
        // The card covers the whole page.
        QCOMPARE(card->geometry(), view()->rect());
        // A click anywhere on the page only takes the card away.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
        // The click removes the card from the view at once, leaves the task done, and the card
        // object is deleted later.
        QVERIFY(!view()->allDone());
        QVERIFY(task->isDone());
        QVERIFY(test::waitUntil([&] { return card.isNull(); }));

        // Again, and this time it goes by itself.
        task->toggle(QDateTime::currentDateTime());
        fixture.render();
        task->toggle(QDateTime::currentDateTime());
        fixture.render();
        QVERIFY(view()->allDone());
        QElapsedTimer clock;
        clock.start();
        // A 4000 ms limit, long enough for the card's own wait.
        QVERIFY(test::waitUntil([&] { return !view()->allDone(); }, 4000));
        // 100 ms of slack for timer precision.
        QVERIFY(clock.elapsed() >= AllDone::autoDismissMs - 100);
    }

    void streakLineShowsFromTwoDays_data() {
        QTest::addColumn<qint64>("streak");
        QTest::addColumn<QString>("text");
        // No streak line below two days, so zero and one give empty text.
        QTest::newRow("none") << qint64(0) << QString();
        QTest::newRow("one") << qint64(1) << QString();
        QTest::newRow("two") << qint64(2) << "2-day streak";
        QTest::newRow("twelve") << qint64(12) << "12-day streak";
    }
    void streakLineShowsFromTwoDays() {
        QFETCH(qint64, streak);
        QFETCH(QString, text);
        QCOMPARE(AllDone::streakText(streak), text);
    }

    void cardCarriesTheCurrentStreak() {
        // Yesterday all done, today's only task completed now: a run of two days.
        auto yesterday = std::make_shared<TodoTask>("yesterday", 5, day("2024-03-12"));
        // Setting the completion time one hour into that day marks the task done.
        yesterday->setCompletedAt(day("2024-03-12").addSecs(3600));
        fixture.context().insert(yesterday);
        auto task = add("today");
        select({task});
        QTest::keyClick(list(), Qt::Key_Space);
        fixture.render();
        QVERIFY(view()->allDone());
        // Yesterday's done task and today's completion make a streak of two days.
        QCOMPARE(view()->allDone()->streak(), qint64(2));
    }
};

QUILLET_TEST_MAIN(TodayTest)
#include "test_today.moc"
