// What a screen reader sees of the pages: the Today and Daily lists as lists of named rows with
// their selection and focus; week cards with their default action;
// the chart's days; the figures and decorations it is spared; and where the keyboard focus shows.
#include "daily_fixture.h"
#include "look/accessible_hiding.h"
#include "page_fixture.h"
#include "test_support.h"
#include "views/insight/all_dailies.h"
#include "views/insight/by_day_chart.h"
#include "views/insight/completion_card.h"
#include "views/insight/daily_editor.h"
#include "views/insight/daily_row.h"
#include "views/insight/daily_view.h"
#include "views/insight/overview_view.h"
#include "views/insight/ring.h"
#include "views/insight/row_list.h"
#include "views/plan/all_done.h"
#include "views/plan/day_column.h"
#include "views/plan/empty_day.h"
#include "views/plan/follow_up_sheet.h"
#include "views/plan/priority_picker.h"
#include "views/plan/task_card.h"
#include "views/plan/task_editor.h"
#include "views/plan/task_row.h"
#include "views/plan/today_list.h"
#include "views/plan/today_view.h"
#include "views/plan/week_view.h"
#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

using namespace quillet;
using test::day;

namespace {

const QDateTime wednesday = day("2024-03-13"); // in a week from Sunday, March 10

// Tests compare the returned pointers for identity, as in parent() and focusChild() checks below,
// so they rely on Qt handing back the same cached interface for an object each time it is asked.
QAccessibleInterface* iface(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Collects the Name text of each direct child in index order, so hidden widgets that are left out
// of the children never show up here.
QStringList childNames(QAccessibleInterface* parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
        out << parent->child(i)->text(QAccessible::Name);
    return out;
}

// Delivers the key press synchronously to the widget itself, without a release and without going
// through window focus; the text argument matters for keys such as Space, whose handlers may read
// the typed text rather than the key code.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {},
           const QString& text = QString()) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &event);
}

// Matches direct children by their backing object rather than by interface pointer, so it answers
// whether a widget is exposed to a reader at all.
bool hasChild(QAccessibleInterface* parent, QObject* object) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->object() == object) return true;
    return false;
}

} // namespace

// Each slot builds its own page, view or widget and, where it opens a store or page fixture,
// closes it before returning, so no state carries from one test to the next.
class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void todayRowsAreListItemsNamedByTitleAndState() {
        test::PageFixture<TodayView> page;
        page.open(wednesday);
        page.add("Buy milk", 8, wednesday);
        page.addDone("Call Anna", 3, wednesday);
        TodayList* list = page.page()->findChild<TodayList*>();
        QAccessibleInterface* listFace = iface(list);
        QCOMPARE(listFace->role(), QAccessible::List);
        // Multi-selection is what lets Shift with the arrow keys extend the selection in the next
        // test.
        QVERIFY(listFace->state().multiSelectable);
        // Rows, the "Done" heading and the legend, in the order shown.
        QCOMPARE(listFace->childCount(), 4);
        QAccessibleInterface* open = listFace->child(0);
        QCOMPARE(open->role(), QAccessible::ListItem);
        // The title and done state form the name, joined by ", "; the priority is spoken
        // separately as the description.
        QCOMPARE(open->text(QAccessible::Name), QStringLiteral("Buy milk, not done"));
        QCOMPARE(open->text(QAccessible::Description), QStringLiteral("Priority 8"));
        // Parent and index must round-trip, so a reader that walks up to the list and back finds
        // the row where it left it.
        QCOMPARE(open->parent(), listFace);
        QCOMPARE(listFace->indexOfChild(open), 0);
        QVERIFY(open->state().selectable);
        // The heading sits between the open and done rows at index 1; the legend, the fourth
        // child, is not checked by name.
        QCOMPARE(listFace->child(1)->text(QAccessible::Name), QStringLiteral("Done"));
        QCOMPARE(listFace->child(2)->text(QAccessible::Name), QStringLiteral("Call Anna, done"));
        page.close();
    }

    void todaySelectionAndCurrentRowAreReportedAndAnnounced() {
        test::PageFixture<TodayView> page;
        page.open(wednesday);
        page.add("First", 9, wednesday);
        page.add("Second", 5, wednesday);
        QVERIFY(page.show());
        TodayList* list = page.page()->findChild<TodayList*>();
        list->setFocus();
        QVERIFY(list->hasFocus());
        QAccessibleInterface* listFace = iface(list);
        QAccessibleInterface* first = listFace->child(0);
        QAccessibleInterface* second = listFace->child(1);
        // Before any key the list has no current row, so neither row is selected or focused.
        QVERIFY(!first->state().selected && !first->state().focused);

        // (The events that announce these changes reach only an active bridge; the bus test
        // hears them.)
        press(list, Qt::Key_Down);
        // The first Down, with no current row yet, lands on the first row rather than skipping to
        // the second.
        QVERIFY(first->state().selected);
        QVERIFY(first->state().focused);
        QCOMPARE(listFace->focusChild(), first);

        // Shift extends the selection: the first row stays selected while the focus moves on to
        // the second.
        press(list, Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(first->state().selected && !first->state().focused);
        QVERIFY(second->state().selected && second->state().focused);

        // A plain arrow collapses the selection to the row it moves to, so the second row drops
        // out.
        press(list, Qt::Key_Up);
        QVERIFY(!second->state().selected);
        QVERIFY(first->state().focused);
        // Away from the list no row has the focus; the selection stays.
        list->clearFocus();
        QVERIFY(first->state().selected && !first->state().focused);
        // Passes when the list reports no focus child at all, or reports some other child, so
        // either behaviour is accepted away from the list.
        QVERIFY(!listFace->focusChild() || listFace->focusChild() != first);
        list->setFocus();

        // Done from the keys: the row's name says so.
        press(list, Qt::Key_Space, {}, " ");
        // Polled rather than checked at once, since the row's name is only required to change some
        // time after the key event has returned.
        QVERIFY(test::waitUntil(
            [&] { return first->text(QAccessible::Name) == QStringLiteral("First, done"); }));
        page.close();
    }

    void todayFocusShowsOnTheCurrentRowOrTheList() {
        test::PageFixture<TodayView> page;
        page.open(wednesday);
        page.add("First", 9, wednesday);
        QVERIFY(page.show());
        TodayList* list = page.page()->findChild<TodayList*>();
        // A keyboard focus reason, as Tab would give, so the list draws its focus ring.
        list->setFocus(Qt::TabFocusReason);
        QVERIFY(list->hasFocus());
        // With no current row the ring has to be drawn by the list, which is what the pixel check
        // below looks at.
        QVERIFY(!list->currentRow());
        TaskRow* row = list->rows().front();
        // No row to move from yet: the list rings itself, in the accent colour.
        const QImage ringed = list->viewport()->grab().toImage();
        // Samples the middle of the top edge, one pixel in; the accent must be clearly blue,
        // beating red by more than 40, and the colour's name is printed on failure.
        const QColor edge = ringed.pixelColor(ringed.width() / 2, 1);
        QVERIFY2(edge.blue() > edge.red() + 40, qPrintable(edge.name()));
        QVERIFY(!row->showsFocusRing());
        // Down makes the row current, and from then on the ring moves to the row.
        press(list, Qt::Key_Down);
        QVERIFY(row->showsFocusRing());
        // Away from the list the ring goes; the selection stays.
        list->clearFocus();
        QVERIFY(!row->showsFocusRing());
        QVERIFY(row->isSelected());
        page.close();
    }

    void dailyRowsAreListItemsWithSelectionFocusAndStreak() {
        test::StoreFixture store;
        store.open();
        const DailyPtr read = test::insertDaily(store.context(), "Read", 0);
        const DailyPtr walk = test::insertDaily(store.context(), "Walk", 1);
        // Checks on the three days before today plus today give Read the "4-day streak"; Walk has
        // no checks, so its description is empty.
        for (int d = 1; d <= 3; ++d)
            test::insertCheck(store.context(), read, test::daysBefore(test::dailyToday, d));
        test::insertCheck(store.context(), read, test::dailyToday);
        DailyView view;
        // Rebuilds the state from the store on every change, so the write made by Space below
        // redraws the rows.
        auto render = [&] {
            ShellState state;
            state.dailies = store.context().dailies();
            state.checks = store.context().checks();
            state.today = test::dailyToday;
            view.setState(state, store.context());
        };
        render();
        connect(&store.context(), &ModelContext::changed, &view, render);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        RowList* list = view.list();
        QAccessibleInterface* listFace = iface(list);
        QCOMPARE(listFace->role(), QAccessible::List);
        QCOMPARE(childNames(listFace), (QStringList{"Read, done", "Walk, not done"}));
        QAccessibleInterface* readFace = listFace->child(0);
        QCOMPARE(readFace->role(), QAccessible::ListItem);
        QCOMPARE(readFace->text(QAccessible::Description), QStringLiteral("4-day streak"));
        QCOMPARE(listFace->child(1)->text(QAccessible::Description), QString());

        // Keyboard focus is only given inside an active window, so the view is activated before
        // the list takes focus.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        list->setFocus(Qt::TabFocusReason);
        // Down selects Read, the first row; the second Down moves the selection to Walk instead of
        // extending it.
        press(list, Qt::Key_Down);
        QVERIFY(readFace->state().selected && readFace->state().focused);
        QCOMPARE(listFace->focusChild(), readFace);
        press(list, Qt::Key_Down);
        QVERIFY(!readFace->state().selected && !readFace->state().focused);
        QVERIFY(listFace->child(1)->state().selected && listFace->child(1)->state().focused);
        // Space ticks the selected daily off; its row says so.
        press(list, Qt::Key_Space, {}, " ");
        // The row is fetched anew and null-checked on every poll, instead of reusing an interface
        // taken before the store changed.
        QVERIFY(test::waitUntil([&] {
            return view.row(walk->id()) &&
                   iface(view.row(walk->id()))->text(QAccessible::Name) == "Walk, done";
        }));
        store.close();
    }

    void dailyListShowsWhereTheFocusIs() {
        test::StoreFixture store;
        store.open();
        test::insertDaily(store.context(), "Read", 0);
        DailyView view;
        ShellState state;
        state.dailies = store.context().dailies();
        state.today = test::dailyToday;
        view.setState(state, store.context());
        view.resize(800, 600);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        RowList* list = view.list();
        // The list is drawn once without focus and once with keyboard focus, so only the ring can
        // differ between the two images.
        list->clearFocus();
        const QImage before = list->grab().toImage();
        list->setFocus(Qt::TabFocusReason);
        const QImage after = list->grab().toImage();
        // A ring along the list's edge, where nothing was drawn before.
        const QPoint edge(after.width() / 2, 1);
        QVERIFY2(after.pixelColor(edge) != before.pixelColor(edge),
                 qPrintable(after.pixelColor(edge).name()));
        store.close();
    }

    void weekCardsAreNamedAndOpenTheEditorByDefault() {
        test::PageFixture<WeekView> page;
        page.open(wednesday);
        page.add("Buy milk", 8, wednesday);
        page.addDone("Call Anna", 3, wednesday);
        QVERIFY(page.show());
        std::vector<TaskCard*> cards;
        // Cards are gathered across every day column, and their names are sorted before comparing,
        // so the order of columns does not matter.
        for (DayColumn* column : page.page()->columns())
            for (TaskCard* card : column->cards())
                cards.push_back(card);
        QCOMPARE(cards.size(), size_t(2));
        QStringList names;
        for (TaskCard* card : cards)
            names << iface(card)->text(QAccessible::Name);
        names.sort();
        QCOMPARE(names,
                 (QStringList{"Buy milk, priority 8, not done", "Call Anna, priority 3, done"}));
        QAccessibleInterface* card = iface(cards.front());
        QAccessibleActionInterface* actions = card->actionInterface();
        QVERIFY(actions);
        // The press action comes first, making it the default a screen reader triggers on the
        // card.
        QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
        // Pressing must open the editor on top of the host, for the very task of the card that was
        // pressed.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(page.host()->top());
        auto* editor = qobject_cast<TaskEditor*>(page.host()->top());
        QVERIFY(editor);
        QCOMPARE(editor->task(), cards.front()->task());
        page.close();
    }

    void priorityPickerLetsTheSliderSpeakForTheNumber() {
        PriorityPicker picker(7);
        QAccessibleInterface* face = iface(&picker);
        QCOMPARE(face->childCount(), 2); // the label and the slider
        QVERIFY(hasChild(face, picker.slider()));
        QVERIFY(hasChild(face, picker.label()));
        // The slider's description carries the number as "7 of 10", next to the picker's separate
        // label.
        QCOMPARE(iface(picker.slider())->text(QAccessible::Description), QStringLiteral("7 of 10"));
        // The label comes first at index 0 and the slider at index 1, matching the visual order.
        QCOMPARE(face->indexOfChild(iface(picker.slider())), 1);
    }

    void overviewRingIsHiddenAndTheChartSpeaksPerDay() {
        test::StoreFixture store;
        store.open();
        const QDateTime monday = day("2024-03-11");
        // Two tasks done an hour into Monday and one left open give Monday "2 done, 1 open".
        for (int i = 0; i < 2; ++i) {
            auto done = std::make_shared<TodoTask>("Done", 5, monday);
            done->setCompletedAt(monday.addSecs(3600));
            store.context().insert(done);
        }
        store.context().insert(std::make_shared<TodoTask>("Open", 5, monday));
        OverviewView page;
        ShellState state;
        state.tasks = store.context().tasks();
        state.today = wednesday;
        // With this week start the chart has six children running from Monday to Saturday, as the
        // checks below show.
        state.weekStart = 1;
        page.setState(state, store.context());
        page.resize(1100, 760);
        // Before the page is on screen the bars are flat; what is said is the counts.
        QAccessibleInterface* chart = iface(page.chart());
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("By day"));
        QCOMPARE(chart->childCount(), 6);
        QAccessibleInterface* mondayFace = chart->child(0);
        QCOMPARE(mondayFace->text(QAccessible::Name), QStringLiteral("Monday: 2 done, 1 open"));
        QCOMPARE(mondayFace->text(QAccessible::Description),
                 QStringLiteral("Day: Monday, Tasks: 3, Status: 2 Done, 1 Open"));
        QCOMPARE(mondayFace->parent(), chart);
        QCOMPARE(chart->indexOfChild(mondayFace), 0);
        QCOMPARE(chart->child(5)->text(QAccessible::Name),
                 QStringLiteral("Saturday: 0 done, 0 open"));
        {
            // Inside the scope the day name follows the German locale, while "done" and "open"
            // stay as they are; the locale returns when the scope ends.
            test::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
            QCOMPARE(mondayFace->text(QAccessible::Name), QStringLiteral("Montag: 2 done, 1 open"));
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Once shown, each day has a real rectangle, and hit testing at its centre, in the same
        // screen coordinates, finds that day again.
        QVERIFY(!mondayFace->rect().isEmpty());
        QCOMPARE(chart->childAt(mondayFace->rect().center().x(), mondayFace->rect().center().y()),
                 mondayFace);

        CompletionCard* completion = page.completion();
        Ring* theRing = completion->findChild<Ring*>();
        QVERIFY(theRing);
        // The ring is both flagged as hidden and absent from the card's children, while the card
        // still exposes its texts.
        QVERIFY(isHiddenFromAccessibility(theRing));
        QVERIFY(!hasChild(iface(completion), theRing));
        QVERIFY(iface(completion)->childCount() > 0); // the texts stay
        store.close();
    }

    void decorationsAreHiddenAndTheirNeighboursNamed() {
        // The sun over an empty day says nothing; its button does.
        EmptyDay empty([] {});
        QAccessibleInterface* face = iface(&empty);
        QStringList names = childNames(face);
        QVERIFY2(!names.contains("Sun"), qPrintable(names.join('|')));
        QVERIFY(names.contains("Add a task"));
        // Every child that is still exposed must carry a name, so no unnamed decoration slips
        // through.
        for (int i = 0; i < face->childCount(); ++i)
            QVERIFY(!face->child(i)->text(QAccessible::Name).isEmpty());
    }

    void hidingWorksForAWidgetParentedLater() {
        // A widget hidden before a layout parents it: the parent made afterwards leaves it out,
        // also when the parent's interface was asked for first.
        QWidget parent;
        // The parent's interface is fetched before it has any children, so whatever Qt caches for
        // it predates the icon.
        QAccessibleInterface* before = iface(&parent);
        QVERIFY(before);
        auto* icon = new QLabel("✓");
        // Hidden while it still has no parent; the layout parents it only afterwards.
        hideFromAccessibility(icon);
        auto* text = new QLabel("Named");
        auto* layout = new QHBoxLayout(&parent);
        layout->addWidget(icon);
        layout->addWidget(text);
        QAccessibleInterface* after = iface(&parent);
        QCOMPARE(after->childCount(), 1);
        QCOMPARE(after->child(0)->object(), text);
        // The hidden icon has no index in the parent, and the text moves up to index 0.
        QCOMPARE(after->indexOfChild(iface(icon)), -1);
        QCOMPARE(after->indexOfChild(iface(text)), 0);
    }
};

QUILLET_TEST_MAIN(ScreenReaderTest)
#include "test_screen_reader.moc"
