// The Daily tab on a real store: subtitle and progress, rows and streaks, ticking with its
// sounds, the keys and menus over the selection, the add field and dragging rows.
#include "daily_fixture.h"
#include "look/page_header.h"
#include "look/progress_line.h"
#include "look/sheet_host.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "shell/main_window.h"
#include "shell/root_view.h"
#include "shell/window_shell.h"
#include "store_fixture.h"
#include "test_support.h"
#include "views/insight/all_dailies.h"
#include "views/insight/daily_editor.h"
#include "views/insight/daily_row.h"
#include "views/insight/daily_texts.h"
#include "views/insight/daily_view.h"
#include "views/insight/row_list.h"
#include "views/insight/streak_label.h"
#include "views/plan/check_circle.h"
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

using namespace quillet;
using test::dailyToday;
using test::daysBefore;
using test::insertCheck;
using test::insertDaily;

namespace {

// Writes a separator as "—" so that a menu's whole layout, gaps included, compares as one list.
QStringList actionTexts(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return out;
}

// Returns the first action whose text matches exactly, or nullptr. Callers dereference the result
// directly, so a missing item ends the test with a crash, not a failure.
QAction* action(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Reads the bool argument of each chimeRequested emission in order. In these tests false is the
// ding when a tick is made and true is the bloom once everything due is done.
QList<bool> sounds(const QSignalSpy& spy) {
    QList<bool> out;
    for (const auto& args : spy)
        out << args.at(0).toBool();
    return out;
}

} // namespace

// Each test gets a fresh store and a fresh DailyView. The view's clock is pinned to 9:00 on
// dailyToday, and every store change re-feeds the view.
class DailyViewTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    std::unique_ptr<DailyView> view;
    ModelContext& context() { return store.context(); }

    // What the root view hands down, from the store as it is now.
    void feed() {
        ShellState state;
        state.today = dailyToday;
        state.dailies = context().dailies();
        state.checks = context().checks();
        state.dailyOn = true;
        view->setState(state, context());
    }
    // Lets the store's change notice reach the page.
    void settle() { QCoreApplication::processEvents(); }
    // Selects rows by id on the list directly, as a click or keys would.
    void select(const QList<DailyPtr>& dailies) {
        QSet<QUuid> ids;
        for (const DailyPtr& d : dailies)
            ids.insert(d->id());
        view->list()->setSelection(ids);
    }
    // Reads done-today from the store's checks, not from the view, so the model's state is tested
    // independently of the rows.
    bool doneToday(const DailyPtr& daily) {
        return isDailyDone(*daily, dailyToday, context().checks());
    }

private slots:
    // Turns sound off for the whole run. The chimeRequested signal is still emitted and spied on
    // in the tests below.
    void initTestCase() { Settings::shared().setValue(QStringLiteral("soundOn"), false); }
    void init() {
        store.open();
        view = std::make_unique<DailyView>();
        // With the clock fixed at 9:00 on the Wednesday, ticks and new dailies land on dailyToday
        // whatever the real date is.
        view->setClock([] { return dailyToday.addSecs(9 * 3600); });
        view->resize(900, 700);
        // This gives the bare view the same re-render after each store change that the root view
        // gives a real page.
        connect(&context(), &ModelContext::changed, view.get(), [this] { feed(); });
    }
    void cleanup() {
        view.reset();
        store.close();
    }

    // The date part of the subtitle follows the default locale. Here it changes from "March 13" to
    // "13. März", while the rest of the text stays the same.
    void subtitleDateFollowsTheLocale() {
        const QDate day(2024, 3, 13);
        QCOMPARE(dailySubtitle(day, {}),
                 QStringLiteral("March 13 · Add something you want to do every day"));
        test::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(dailySubtitle(day, {}),
                 QStringLiteral("13. März · Add something you want to do every day"));
    }

    // A bar of -1 means the progress line is hidden. "Nothing due" uses Monday-only dailies on a
    // Wednesday. In "open today keeps yesterday's run", both dailies are done on each of the 4
    // previous days but only one today, so the streak shows 4 and the bar 1/2.
    void subtitleAndBarFollowTheDay_data() {
        QTest::addColumn<int>("dailies");
        QTest::addColumn<qint64>("weekdays");
        QTest::addColumn<int>("createdDaysAgo");
        QTest::addColumn<int>("doneToday");
        QTest::addColumn<int>("fullDaysBefore"); // days before today with every daily done
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<double>("bar");
        const QString date = QStringLiteral("March 13 · ");
        const qint64 every = 127;
        QTest::newRow("no dailies")
            << 0 << every << 0 << 0 << 0 << date + "Add something you want to do every day" << -1.0;
        QTest::newRow("nothing due")
            << 2 << weekdayBit(2) << 5 << 0 << 0 << date + "Nothing repeats today" << -1.0;
        QTest::newRow("two of three, no streak")
            << 3 << every << 0 << 2 << 0 << date + "2 of 3 done" << 2.0 / 3;
        QTest::newRow("all three, first day")
            << 3 << every << 0 << 3 << 0 << date + "All 3 done · 1-day streak" << 1.0;
        QTest::newRow("open today keeps yesterday's run")
            << 2 << every << 9 << 1 << 4 << date + "1 of 2 done · 4-day streak" << 0.5;
        QTest::newRow("none done, no run")
            << 2 << every << 9 << 0 << 0 << date + "0 of 2 done" << 0.0;
    }
    void subtitleAndBarFollowTheDay() {
        QFETCH(int, dailies);
        QFETCH(qint64, weekdays);
        QFETCH(int, createdDaysAgo);
        QFETCH(int, doneToday);
        QFETCH(int, fullDaysBefore);
        QFETCH(QString, subtitle);
        QFETCH(double, bar);
        // The first doneToday dailies get a check on today. Every daily also gets checks on each
        // of the fullDaysBefore previous days.
        for (int i = 0; i < dailies; ++i) {
            DailyPtr d = insertDaily(context(), QStringLiteral("D%1").arg(i), i, weekdays,
                                     daysBefore(dailyToday, createdDaysAgo).addSecs(20 * 3600));
            if (i < doneToday) insertCheck(context(), d, dailyToday);
            for (int k = 1; k <= fullDaysBefore; ++k)
                insertCheck(context(), d, daysBefore(dailyToday, k));
        }
        feed();
        QCOMPARE(view->subtitle(), subtitle);
        QCOMPARE(view->header()->title(), QStringLiteral("Daily"));
        // The value is compared only when the bar is meant to show.
        QCOMPARE(view->progress()->isShown(), bar >= 0);
        if (bar >= 0) QCOMPARE(view->progress()->value(), bar);
    }

    // "Mondays" is not due on Wednesday, and "Tomorrow" is created after today, so neither is
    // listed. The rest sort by order: None 0, One 1, Five 2. Five has checks on today and the 4
    // days before, which gives "5 days". None has no check, so it has no streak label.
    void rowsShowDueDailiesInOrderWithTheirStreaks() {
        DailyPtr five = insertDaily(context(), "Five", 2);
        DailyPtr none = insertDaily(context(), "None", 0);
        DailyPtr one = insertDaily(context(), "One", 1);
        insertDaily(context(), "Mondays", 3, weekdayBit(2));
        insertDaily(context(), "Tomorrow", 4, 127, dailyToday.addDays(1));
        for (int k = 0; k < 5; ++k)
            insertCheck(context(), five, daysBefore(dailyToday, k));
        insertCheck(context(), one, dailyToday);
        feed();
        QCOMPARE(view->list()->count(), 3);
        QCOMPARE(view->list()->id(0), none->id());
        QCOMPARE(view->list()->id(1), one->id());
        QCOMPARE(view->list()->id(2), five->id());
        QVERIFY(!view->row(none->id())->streakLabel());
        QVERIFY(!view->row(none->id())->isDone());
        QCOMPARE(view->row(one->id())->streakLabel()->text(), QStringLiteral("1 day"));
        QCOMPARE(view->row(five->id())->streakLabel()->text(), QStringLiteral("5 days"));
        QCOMPARE(view->row(five->id())->streakLabel()->accessibleName(),
                 QStringLiteral("5-day streak"));
        QVERIFY(view->row(five->id())->checkCircle()->isDone());
        QCOMPARE(view->row(five->id())->title(), QStringLiteral("Five"));
    }

    void tickingTheLastOpenDailyDingsThenBlooms() {
        DailyPtr a = insertDaily(context(), "A", 0);
        DailyPtr b = insertDaily(context(), "B", 1);
        insertCheck(context(), a, dailyToday);
        feed();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The spy starts after feeding and showing, so only the clicks below are counted.
        QSignalSpy chimes(view.get(), &TabPage::chimeRequested);
        CheckCircle* circle = view->row(b->id())->checkCircle();
        QTest::mouseClick(circle, Qt::LeftButton, {}, circle->rect().center());
        // Only the ding is emitted here. The bloom needs the re-fed counts, which arrive after
        // settle().
        QCOMPARE(sounds(chimes), (QList<bool>{false})); // the ding at once
        settle();
        QCOMPARE(sounds(chimes), (QList<bool>{false, true})); // the bloom once counted
        QCOMPARE(view->progress()->value(), 1.0);
        // Unticking plays nothing; ticking again plays both again.
        QTest::mouseClick(circle, Qt::LeftButton, {}, circle->rect().center());
        settle();
        QCOMPARE(chimes.count(), 2);
        QTest::mouseClick(circle, Qt::LeftButton, {}, circle->rect().center());
        settle();
        QCOMPARE(sounds(chimes), (QList<bool>{false, true, false, true}));
        // Adding a daily when all are done plays nothing and the bar drops.
        view->addField()->setText(QStringLiteral("C"));
        view->submitNewDaily();
        settle();
        QCOMPARE(chimes.count(), 4);
        // The new daily C is open, so 2 of 3 are done and the bar drops to 2/3 with no chime.
        QCOMPARE(view->progress()->value(), 2.0 / 3);
    }

    // A and B are selected. A was done and B open, so each flips: A becomes open and B done. C is
    // not selected and stays done.
    void spaceTicksAMixedSelectionWithOneDing() {
        DailyPtr a = insertDaily(context(), "A", 0);
        DailyPtr b = insertDaily(context(), "B", 1);
        DailyPtr c = insertDaily(context(), "C", 2);
        insertCheck(context(), a, dailyToday);
        insertCheck(context(), c, dailyToday);
        feed();
        QSignalSpy chimes(view.get(), &TabPage::chimeRequested);
        select({a, b});
        QTest::keyClick(view->list(), Qt::Key_Space);
        QVERIFY(!doneToday(a)); // each flips on its own
        QVERIFY(doneToday(b));
        QVERIFY(doneToday(c));
        // One ding for the batch because B got ticked. There is no bloom because A is now open.
        QCOMPARE(sounds(chimes), (QList<bool>{false}));
        settle();
        // Only done ones: unticking plays nothing.
        chimes.clear();
        select({b, c});
        QTest::keyClick(view->list(), Qt::Key_Space);
        QVERIFY(!doneToday(b));
        QVERIFY(!doneToday(c));
        settle();
        QCOMPARE(chimes.count(), 0);
    }

    // Saving first puts Walk in the file so that the second container sees it.
    void aTickStartsFromTheMarksAnotherProgramJustWrote() {
        DailyPtr walk = insertDaily(context(), "Walk", 0);
        context().save();
        feed();
        { // another program ticks it; this window has not looked at the file since
            ModelContainer other(store.path());
            insertCheck(other.mainContext(), other.mainContext().dailies().at(0), dailyToday);
            other.mainContext().save();
        }
        select({walk});
        QTest::keyClick(view->list(), Qt::Key_Space);
        QVERIFY(!doneToday(walk)); // the tick undid the other one, rather than adding a second
        // A fresh container reads the file with no checks, so the tick was saved to disk, not just
        // kept in memory.
        QCOMPARE(ModelContainer(store.path()).mainContext().checks().size(), size_t(0));
    }

    // With nothing selected, spacePressed() reports it did not handle the key. The event sent to
    // the list stays unaccepted so that a parent can take it, and no check is written.
    void spaceWithNothingSelectedIsPassedOn() {
        insertDaily(context(), "A", 0);
        feed();
        QVERIFY(!view->spacePressed());
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(view->list(), &space);
        QVERIFY(!space.isAccepted());
        QVERIFY(context().checks().empty());
    }

    void returnOpensTheFirstSelectedInTheOrderOfAllDailies() {
        // Stored first, listed second.
        DailyPtr stored = insertDaily(context(), "Stored first", 5);
        DailyPtr upper = insertDaily(context(), "Upper row", 1);
        feed();
        QCOMPARE(view->list()->id(0), upper->id());
        view->show();
        select({stored, upper});
        QTest::keyClick(view->list(), Qt::Key_Return);
        QVERIFY(view->editor());
        // Upper is row 0, yet "Stored first" opens. The pick follows the order of
        // context().dailies(), where "Stored first" was inserted first, not the order of the rows.
        QCOMPARE(view->editor()->daily(), stored);
        // Escape closes the sheet; the page forgets it at once.
        QCOMPARE(SheetHost::of(view.get())->top(), view->editor());
        QTest::keyClick(view->editor()->titleField(), Qt::Key_Escape);
        QVERIFY(!view->editor());
        QVERIFY(SheetHost::of(view.get())->isEmpty());
        // Nothing selected: Return is passed on.
        view->list()->clearSelection();
        // With no selection, returnPressed() reports the key as unhandled and opens nothing.
        QVERIFY(!view->returnPressed());
        QVERIFY(!view->editor());
    }

    void allDailiesOpensFromTheHeaderAndFollowsTheStore() {
        insertDaily(context(), "Walk", 0);
        insertDaily(context(), "Mondays", 1, weekdayBit(2));
        feed();
        view->show();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTest::mouseClick(view->allDailiesButton(), Qt::LeftButton);
        AllDailies* sheet = view->allDailies();
        QVERIFY(sheet);
        // The sheet lists "Mondays" too, although only Walk is due today.
        QCOMPARE(sheet->listed().size(), size_t(2)); // every daily, due today or not
        insertDaily(context(), "Read", 2);
        settle();
        // The inserted daily reaches the open sheet through the store's change notice and feed(),
        // with no call on the sheet.
        QCOMPARE(sheet->listed().size(), size_t(3));
        // The editor opened from the list goes over it; Done closes only the editor.
        sheet->edit(sheet->listed().back());
        QVERIFY(sheet->editor());
        QTest::mouseClick(sheet->editor()->doneButton(), Qt::LeftButton);
        QVERIFY(!sheet->editor());
        QCOMPARE(view->allDailies(), sheet);
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        // The sheet's own Done button closes it, and the view stops returning it.
        QVERIFY(!view->allDailies());
    }

    void keysAndMenuActOnlyOnRowsStillShown() {
        DailyPtr a = insertDaily(context(), "A", 0);
        DailyPtr b = insertDaily(context(), "B", 1);
        feed();
        select({a, b});
        // A stops repeating on Wednesdays and leaves the list.
        a->setWeekdays(weekdayBit(2));
        settle();
        QCOMPARE(view->list()->count(), 1);
        // selectedDailies() keeps only ids that still have a row, so A drops out and only B is
        // left.
        QCOMPARE(view->selectedDailies({a->id(), b->id()}), (DailyList{b}));
        // Delete acts on the filtered selection: B goes, A stays in the store, and the selection
        // is cleared.
        QTest::keyClick(view->list(), Qt::Key_Delete);
        QVERIFY(test::holds(context(), a));
        QVERIFY(!test::holds(context(), b));
        QVERIFY(view->list()->selection().isEmpty());
    }

    void deleteKeyRemovesTheSelectionWithItsChecks() {
        DailyPtr a = insertDaily(context(), "A", 0);
        DailyPtr b = insertDaily(context(), "B", 1);
        DailyPtr c = insertDaily(context(), "C", 2);
        for (const DailyPtr& d : {a, b, c})
            insertCheck(context(), d, daysBefore(dailyToday, 2));
        feed();
        select({a, c});
        // Backspace deletes like Delete. The checks of the deleted dailies go with them, while B
        // keeps its check from two days ago.
        QTest::keyClick(view->list(), Qt::Key_Backspace);
        QVERIFY(!test::holds(context(), a));
        QVERIFY(!test::holds(context(), c));
        QCOMPARE(test::checksOf(context(), a) + test::checksOf(context(), c), 0);
        QCOMPARE(test::checksOf(context(), b), 1);
        QVERIFY(view->list()->selection().isEmpty());
        settle();
        // The row disappears only after the change notice re-feeds the view.
        QCOMPARE(view->list()->count(), 1);
    }

    // A is done today and B is not, so each single-row menu offers the opposite mark. A menu over
    // several ids, or over none, offers only Delete.
    void contextMenuOffersWhatTheSelectionAllows() {
        DailyPtr a = insertDaily(context(), "A", 0);
        DailyPtr b = insertDaily(context(), "B", 1);
        insertCheck(context(), a, dailyToday);
        insertCheck(context(), b, daysBefore(dailyToday, 1));
        feed();
        QSignalSpy chimes(view.get(), &TabPage::chimeRequested);

        std::unique_ptr<QMenu> one(view->contextMenu({a->id()}));
        QCOMPARE(actionTexts(one.get()), (QStringList{"Edit…", "Mark Not Done", "—", "Delete"}));
        std::unique_ptr<QMenu> other(view->contextMenu({b->id()}));
        QCOMPARE(actionTexts(other.get()), (QStringList{"Edit…", "Mark Done", "—", "Delete"}));
        action(other.get(), "Mark Done")->trigger();
        QVERIFY(doneToday(b));
        // Checked before any settle(), so only the immediate ding is there.
        QCOMPARE(sounds(chimes), (QList<bool>{false}));

        std::unique_ptr<QMenu> both(view->contextMenu({a->id(), b->id()}));
        QCOMPARE(actionTexts(both.get()), QStringList{"Delete"});
        // Outside the rows: "Delete" deletes nothing and clears the selection.
        select({a});
        std::unique_ptr<QMenu> outside(view->contextMenu({}));
        QCOMPARE(actionTexts(outside.get()), QStringList{"Delete"});
        // A menu built for no ids deletes nothing. It only clears the selection that was set just
        // before.
        action(outside.get(), "Delete")->trigger();
        QCOMPARE(context().dailies().size(), size_t(2));
        QVERIFY(view->list()->selection().isEmpty());

        select({b});
        // This menu was built earlier for A and B. Although only B is selected now, triggering it
        // deletes both, along with every check.
        action(both.get(), "Delete")->trigger();
        QVERIFY(context().dailies().empty());
        QVERIFY(context().checks().empty());
        QVERIFY(view->list()->selection().isEmpty());
    }

    void addFieldAddsAtTheEndAndKeepsTheFocus() {
        insertDaily(context(), "First", 4);
        feed();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        // addRequested() puts the focus in the add field, as the tab's add command would.
        view->addRequested();
        QVERIFY(view->addField()->hasFocus());
        QTest::keyClicks(view->addField(), "  Walk  ");
        QTest::keyClick(view->addField(), Qt::Key_Return);
        QCOMPARE(context().dailies().size(), size_t(2));
        const DailyPtr added = context().dailies().back();
        QCOMPARE(added->title(), QStringLiteral("Walk"));
        // The new daily's order is 5, one past First's 4, which puts it at the end. It repeats on
        // every day (127).
        QCOMPARE(added->order(), 5);
        QCOMPARE(added->weekdays(), 127);
        QCOMPARE(view->addField()->text(), QString());
        QVERIFY(view->addField()->hasFocus());
        settle();
        // It is due at once, so after the re-feed it is the second row.
        QCOMPARE(view->list()->count(), 2); // due at once
        QCOMPARE(view->list()->id(1), added->id());
        // Blanks add nothing and take the focus away; the field is empty again, so its
        // placeholder shows.
        QTest::keyClicks(view->addField(), "   ");
        QTest::keyClick(view->addField(), Qt::Key_Return);
        QCOMPARE(context().dailies().size(), size_t(2));
        QCOMPARE(view->addField()->text(), QString());
        QCOMPARE(view->addField()->placeholderText(), QStringLiteral("Add a daily"));
        QVERIFY(!view->addField()->hasFocus());
        // Escape leaves the field too.
        view->addRequested();
        QVERIFY(view->addField()->hasFocus());
        QTest::keyClick(view->addField(), Qt::Key_Escape);
        QVERIFY(!view->addField()->hasFocus());
    }

    // B is not due on Wednesday, so the rows are A, C, D, holding order slots 0, 2 and 3. Dragging
    // D to the top refills only those slots in the new row order: D=0, A=2, C=3. The hidden B
    // keeps slot 1.
    void draggingAmongTodaysRowsKeepsTheOthersInPlace() {
        DailyPtr a = insertDaily(context(), "A", 0);
        DailyPtr b = insertDaily(context(), "B", 1, weekdayBit(2)); // not due on Wednesdays
        DailyPtr c = insertDaily(context(), "C", 2);
        DailyPtr d = insertDaily(context(), "D", 3);
        feed();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        RowList* list = view->list();
        QCOMPARE(list->count(), 3);
        // 2 px below row 0's top edge is a drop before row 0, as in the sheet test.
        const QPoint top = list->rowRect(0).topLeft() + QPoint(40, 2);
        QTest::mousePress(list, Qt::LeftButton, {}, list->rowRect(2).center() + QPoint(60, 0));
        QTest::mouseMove(list, list->rowRect(1).center());
        QTest::mouseMove(list, top);
        QTest::mouseRelease(list, Qt::LeftButton, {}, top);
        QCOMPARE(d->order(), 0);
        QCOMPARE(b->order(), 1);
        QCOMPARE(a->order(), 2);
        QCOMPARE(c->order(), 3);
        settle();
        QCOMPARE(list->id(0), d->id());
    }

    void doubleClickOpensTheEditorWhichClosesWhenItsDailyGoes() {
        DailyPtr a = insertDaily(context(), "A", 0);
        feed();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        RowList* list = view->list();
        const QPoint onTitle = list->rowRect(0).center();
        // A double-click on a row opens that daily's editor.
        QTest::mouseDClick(list, Qt::LeftButton, {}, onTitle);
        QVERIFY(view->editor());
        QCOMPARE(view->editor()->daily(), a);
        // Deleted by another way (another process, say): the editor has nothing left to show.
        context().remove(a);
        settle();
        // Once the re-feed shows the daily is gone, the view closes its editor.
        QVERIFY(!view->editor());
    }

    // With the daily tab turned on and the saved tab value 3, the window opens on the daily tab,
    // as the assertion on shell->tab() confirms.
    void ctrlNOnTheDailyTabFocusesTheAddField() {
        Settings::shared().setValue(QStringLiteral("dailyEnabled"), true);
        Settings::shared().setValue(QStringLiteral("macTab"), 3);
        MainWindow window(context(), dailyToday);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        WindowShell* shell = window.rootView()->shell();
        QCOMPARE(shell->tab(), Tab::daily);
        auto* page = qobject_cast<DailyView*>(shell->page(Tab::daily));
        QVERIFY(page);
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(test::waitUntil([&] { return page->addField()->hasFocus(); }));
        // The real window's page gets the same 9:00 clock on dailyToday before the daily is added.
        page->setClock([] { return dailyToday.addSecs(9 * 3600); });
        QTest::keyClicks(page->addField(), "Walk");
        QTest::keyClick(page->addField(), Qt::Key_Return);
        // The new row appears only after the store's change travels through the root view, so it
        // is polled for.
        QVERIFY(test::waitUntil([&] { return page->list()->count() == 1; }));
        Settings::shared().remove(QStringLiteral("dailyEnabled"));
        Settings::shared().remove(QStringLiteral("macTab"));
    }

    // Walk is created the day before the real today, so it is due and open when the window opens.
    void aTickFromTheSystemActionShowsInTheOpenWindow() {
        // The action ticks for the real today, in the store at its standard place.
        const QDateTime today = QDate::currentDate().startOfDay();
        ModelContainer container(storeURL());
        ModelContext& live = container.mainContext();
        Settings::shared().setValue(QStringLiteral("dailyEnabled"), true);
        Settings::shared().setValue(QStringLiteral("macTab"), 3);
        const DailyPtr walk = insertDaily(live, "Walk", 0, 127, daysBefore(today, 1));
        live.save();
        MainWindow window(live, today);
        window.show();
        auto* page = qobject_cast<DailyView*>(window.rootView()->shell()->page(Tab::daily));
        QVERIFY(page && page->row(walk->id()) && !page->row(walk->id())->isDone());

        // The action binary's path comes from the QUILLET_ACTION_BINARY environment variable. It
        // is given "toggle-daily" and Walk's id without braces, and it is allowed 30 seconds to
        // finish.
        QProcess action;
        action.start(qEnvironmentVariable("QUILLET_ACTION_BINARY"),
                     {QStringLiteral("toggle-daily"), walk->id().toString(QUuid::WithoutBraces)});
        QVERIFY(action.waitForFinished(30000));
        QCOMPARE(action.exitCode(), 0);
        // The open window is not fed by the test here. It has to pick up the other process's tick
        // by itself, so the row's done state is polled for.
        QVERIFY(test::waitUntil([&] { return page->row(walk->id())->isDone(); }));
        QCOMPARE(page->doneCount(), 1);
        Settings::shared().remove(QStringLiteral("dailyEnabled"));
        Settings::shared().remove(QStringLiteral("macTab"));
    }
};

QUILLET_TEST_MAIN(DailyViewTest)
#include "test_daily_view.moc"
