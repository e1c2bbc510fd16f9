// Rows of the Today and Daily lists move when the lists change: a row glides to its new place
// (to Done, between sections, on a priority change, on a reorder), new rows fade in and rows
// that leave fade out; the store already holds the change while they move, and the end is
// drawn exactly as the list shown without motion.
#include "daily_fixture.h"
#include "look/row_motion.h"
#include "model/settings.h"
#include "store_fixture.h"
#include "test_support.h"
#include "views/insight/daily_row.h"
#include "views/insight/daily_view.h"
#include "views/insight/row_list.h"
#include "views/plan/task_row.h"
#include "views/plan/today_list.h"
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollBar>
#include <QVariantAnimation>
#include <map>

using namespace quillet;
using test::dailyToday;
using test::insertDaily;

namespace {

const QDateTime wednesday = QDate(2024, 3, 13).startOfDay();
constexpr int midway = 150;

// Jumps the animation to its full duration, so the final layout is applied at once without waiting
// on timers; the tests then expect the motion to report that it is no longer running.
void toEnd(RowMotion* motion) {
    motion->animation()->setCurrentTime(motion->animation()->duration());
}

// Clears focus first so that a focus frame or caret cannot make two otherwise identical lists
// render differently; the grab is then compared pixel by pixel.
QImage drawn(QWidget* widget) {
    if (QWidget* focus = widget->window()->focusWidget()) focus->clearFocus();
    return widget->grab().toImage();
}

// The Today list's parts as names: "A B | F | D" is open A and B, follow-up F, done D.
struct Parts {
    QStringList open, followUps, done;
};
// Splits on '|' and then on spaces, dropping empty pieces, and returns empty lists for missing
// sections. For example, "B C | | A" gives open B C, no follow-ups and done A, and "A B C" gives
// open A B C with the other two sections empty.
Parts parts(const QString& text) {
    const QStringList sections = text.split('|');
    const auto names = [&](int i) {
        return i < sections.size() ? sections[i].split(' ', Qt::SkipEmptyParts) : QStringList();
    };
    return {names(0), names(1), names(2)};
}

} // namespace

// Each test shows a list, hands it new parts, steps its motion's animation by hand, and then
// compares the result with a fresh list that was only ever given the final parts.
class ListMotionTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    // Maps each name to one task, so the same name in the "before" and "after" parts refers to the
    // same stored task and therefore the same row; it is cleared in cleanup before the store
    // closes.
    std::map<QString, TaskPtr> tasks;

    // Creates and inserts the task on first use only. Names beginning with F get the "Follow up: "
    // title, and every task is given priority 5 and wednesday.
    TaskPtr task(const QString& name) {
        TaskPtr& t = tasks[name];
        if (!t) {
            const QString title = name.startsWith('F') ? "Follow up: " + name : name;
            t = std::make_shared<TodoTask>(title, 5, wednesday);
            store.context().insert(t);
        }
        return t;
    }
    TaskList list(const QStringList& names) {
        TaskList out;
        for (const QString& name : names)
            out.push_back(task(name));
        return out;
    }
    std::unique_ptr<TodayList> todayList() {
        auto made = std::make_unique<TodayList>(
            [this](const TaskPtr& t) { return new TaskRow(t, store.context(), {}); });
        made->resize(420, 420);
        return made;
    }
    // Sets each task's completion to match its section before the list sees it. Done tasks are
    // stamped one hour after wednesday only if they are not already done, so repeated calls keep
    // the same time. Open tasks and follow-ups are cleared.
    void give(TodayList& list, const Parts& p) {
        for (const QString& name : p.done)
            if (!task(name)->isDone()) task(name)->setCompletedAt(wednesday.addSecs(3600));
        for (const QString& name : p.open + p.followUps)
            task(name)->setCompletedAt(std::nullopt);
        list.setParts(this->list(p.open), this->list(p.followUps), this->list(p.done));
    }
    // The row's y inside the list's content. The name must currently have a row, because rowFor's
    // result is dereferenced without a check.
    int yOf(TodayList& list, const QString& name) { return list.rowFor(task(name).get())->y(); }

    // What the shell hands the Daily tab, from the store as it is now.
    ShellState dailyState() {
        ShellState state;
        state.today = dailyToday;
        // The dailies and checks are read from the store on every call, so a state built after a
        // store change carries that change.
        state.dailies = store.context().dailies();
        state.checks = store.context().checks();
        state.dailyOn = true;
        return state;
    }
    // Every view has the same size and is shown at once, so two views built from the same store
    // can be compared by their drawn images.
    std::unique_ptr<DailyView> dailyView() {
        auto view = std::make_unique<DailyView>();
        view->resize(700, 600);
        view->setState(dailyState(), store.context());
        view->show();
        return view;
    }

private slots:
    void initTestCase() { Settings::shared().setValue(QStringLiteral("soundOn"), false); }
    void init() { store.open(); }
    // The task map is cleared before the store closes, so no task outlives the store it was
    // inserted into.
    void cleanup() {
        tasks.clear();
        store.close();
    }

    // "moving" names the row whose y is followed. In "one leaves", C is followed because it rises
    // into B's old place while B's row goes away.
    void todayRowsGlideToTheirNewPlaces_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("moving");
        QTest::newRow("to Done") << "A B C"
                                 << "B C | | A"
                                 << "A";
        QTest::newRow("back from Done") << "B C | | A"
                                        << "A B C"
                                        << "A";
        QTest::newRow("priority change") << "A B C"
                                         << "C A B"
                                         << "C";
        QTest::newRow("into the follow-ups") << "A B | F | D"
                                             << "A | F | B D"
                                             << "B";
        QTest::newRow("one leaves") << "A B C"
                                    << "A C"
                                    << "C";
    }
    void todayRowsGlideToTheirNewPlaces() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, moving);
        auto moved = todayList();
        give(*moved, parts(before));
        moved->show();
        QVERIFY(QTest::qWaitForWindowExposed(moved.get()));
        // The row's place before the change, which is also where the motion must begin.
        const int from = yOf(*moved, moving);

        // Giving new parts to a shown list starts the motion; the tasks and the list already hold
        // the new order.
        give(*moved, parts(after));
        QVERIFY(moved->motion()->isRunning());
        moved->motion()->animation()->setCurrentTime(0);
        QCOMPARE(yOf(*moved, moving), from); // it starts where it was drawn
        moved->motion()->animation()->setCurrentTime(midway);
        const int between = yOf(*moved, moving);
        toEnd(moved->motion());
        const int to = yOf(*moved, moving);
        // "Strictly between" works for rows that move either up or down, and it fails if the row
        // jumps straight to either end.
        QVERIFY2(std::min(from, to) < between && between < std::max(from, to),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(from).arg(between).arg(to)));
        QVERIFY(!moved->motion()->isRunning());

        // A list that never moved, given only the final parts, is the reference for how the end
        // must look.
        auto fresh = todayList();
        give(*fresh, parts(after));
        fresh->show();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        QCOMPARE(drawn(moved.get()), drawn(fresh.get()));
    }

    void todayRowsThatArriveOrLeaveFade() {
        auto list = todayList();
        give(*list, parts("A B"));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // C arrives as a new row, while B moves into the Done section, which is empty before this
        // change.
        give(*list, parts("A C | | B"));
        TaskRow* arriving = list->rowFor(task("C").get());
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(arriving->graphicsEffect());
        QVERIFY(fade);
        list->motion()->animation()->setCurrentTime(0);
        // At time zero the arriving row is fully transparent, and it becomes partly visible by
        // midway.
        QCOMPARE(fade->opacity(), 0.0);
        list->motion()->animation()->setCurrentTime(midway);
        QVERIFY(fade->opacity() > 0 && fade->opacity() < 1);
        // The "Done" header arrives with its row.
        QVERIFY(list->doneHeader()->graphicsEffect());

        // A change that lands while a motion is running removes C's row from the list's
        // bookkeeping right away, even though C was still fading in.
        give(*list, parts("A | | B")); // C leaves mid-way: its row is gone at once
        QCOMPARE(list->rowFor(task("C").get()), nullptr);
        QCOMPARE(list->rows().size(), size_t(2));
        toEnd(list->motion());
        // The removed row still belongs to the content widget after the motion ends, but it stays
        // hidden.
        QCOMPARE(arriving->parentWidget(), list->widget()); // deleted later, never shown again
        QVERIFY(!arriving->isVisible());
        // Once the motion ends, the fade effect is taken off the header again.
        QCOMPARE(list->doneHeader()->graphicsEffect(), nullptr);

        auto fresh = todayList();
        give(*fresh, parts("A | | B"));
        fresh->show();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        QCOMPARE(drawn(list.get()), drawn(fresh.get()));
    }

    void aLongTodayListScrolledToItsEndGlidesWithoutCuttingOff() {
        auto list = todayList();
        // Eighteen rows make the content taller than the 420-pixel viewport, so the list can
        // scroll.
        const QString all = "A B C D E F G H I J K L M N O P Q R";
        give(*list, parts(all));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QWidget* content = list->widget();
        QVERIFY(content->height() > list->viewport()->height());
        const int fullHeight = content->height();
        // Scrolling to the bottom places the legend at the end of the content, where cutting it
        // off would show.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        const int legendFrom = list->legend()->y();

        // Removing "B " leaves seventeen rows, so everything below B's old place rises by one row.
        give(*list, parts(QString(all).remove("B ")));
        list->motion()->animation()->setCurrentTime(midway);
        QCoreApplication::processEvents(); // the scroll area takes in the list's length
        const int legendAt = list->legend()->y();
        // Halfway through, the legend has risen, but by less than one row's height.
        QVERIFY2(legendAt < legendFrom && legendAt > legendFrom - list->rows().front()->height(),
                 qPrintable(QStringLiteral("%1 %2").arg(legendFrom).arg(legendAt)));
        // The content does not shrink ahead of the motion; the legend's bottom edge still fits
        // inside the content.
        QVERIFY(list->legend()->geometry().bottom() < content->height());
        toEnd(list->motion());
        QCoreApplication::processEvents();
        // The content is shortened only after the motion has ended.
        QVERIFY(content->height() < fullHeight);

        auto fresh = todayList();
        give(*fresh, parts(QString(all).remove("B ")));
        fresh->show();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        QCoreApplication::processEvents();
        QCOMPARE(content->height(), fresh->widget()->height());
        // The fresh list sits at the top, so the moved list is scrolled back to the top before the
        // two are drawn.
        list->verticalScrollBar()->setValue(0);
        QCOMPARE(drawn(list.get()), drawn(fresh.get()));
    }

    void todayRowsDoNotMoveWhileTheListIsHidden() {
        auto list = todayList();
        // While the list is hidden, no motion starts; the rows take their places at once.
        give(*list, parts("A B C"));
        give(*list, parts("C A B"));
        QVERIFY(!list->motion()->isRunning());
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        give(*list, parts("A B C"));
        QVERIFY(list->motion()->isRunning());
        // Minimizing stops a running motion and puts the rows in their final places, so A, which
        // is first again, is at y 0.
        list->showMinimized();
        QVERIFY(!list->motion()->isRunning());
        QCOMPARE(yOf(*list, "A"), 0);
    }

    void dailyRowsGlideWhenReordered() {
        const DailyPtr a = insertDaily(store.context(), "Walk", 0);
        const DailyPtr b = insertDaily(store.context(), "Read", 1);
        const DailyPtr c = insertDaily(store.context(), "Stretch", 2);
        auto view = dailyView();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        RowList* list = view->list();
        const int from = view->row(c->id())->y();

        // Moves the daily at index 2 (Stretch) to the front, writing the new order to the store
        // before the view is handed the state.
        reorderDailies(dueDailies(dailyToday, store.context().dailies()), store.context().dailies(),
                       {2}, 0);
        view->setState(dailyState(), store.context());
        QCOMPARE(list->id(0), c->id());
        QVERIFY(list->motion()->isRunning());
        list->motion()->animation()->setCurrentTime(0);
        QCOMPARE(view->row(c->id())->y(), from);
        list->motion()->animation()->setCurrentTime(midway);
        const int between = view->row(c->id())->y();
        // Stretch rises from the third place to the top, so halfway through it must lie strictly
        // between 0 and where it started.
        QVERIFY2(between > 0 && between < from, qPrintable(QString::number(between)));
        toEnd(list->motion());
        QCOMPARE(view->row(c->id())->y(), 0);

        auto fresh = dailyView();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        QCOMPARE(drawn(list), drawn(fresh->list()));
    }

    void dailyRowsFadeInAndOutAndTheListFollows() {
        const DailyPtr a = insertDaily(store.context(), "Walk", 0);
        const DailyPtr b = insertDaily(store.context(), "Read", 1);
        const DailyPtr c = insertDaily(store.context(), "Stretch", 2);
        auto view = dailyView();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        RowList* list = view->list();
        const int fullHeight = list->height();
        const int cFrom = view->row(c->id())->y();

        // Deleting writes the store at once; only the drawing follows.
        view->list()->setSelection({b->id()});
        view->deleteSelection();
        // The store no longer holds b before the view hears of the change. Only the drawing lags
        // behind.
        QVERIFY(!test::holds(store.context(), b));
        view->setState(dailyState(), store.context());
        QVERIFY(list->motion()->isRunning());
        list->motion()->animation()->setCurrentTime(0);
        QCOMPARE(view->row(c->id())->y(), cFrom);
        list->motion()->animation()->setCurrentTime(midway);
        QCoreApplication::processEvents(); // the page lays out below the list
        const int between = view->row(c->id())->y();
        // After b leaves, c ends up directly below a, so halfway through its y lies between a's
        // height and its starting place.
        QVERIFY(between > view->row(a->id())->height() && between < cFrom);
        // The list's height shrinks along with the motion: it is below its full three-row height
        // but still above two rows.
        QVERIFY2(list->height() < fullHeight && list->height() > view->row(c->id())->height() * 2,
                 qPrintable(QString::number(list->height())));

        // A daily added mid-way fades in.
        addDaily("Journal", store.context().dailies(), store.context(), dailyToday);
        view->setState(dailyState(), store.context());
        DailyRow* added = view->row(store.context().dailies().back()->id());
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(added->graphicsEffect());
        QVERIFY(fade);
        // Setting the time again on the running motion shows the new row partway through its fade.
        list->motion()->animation()->setCurrentTime(midway);
        QVERIFY(fade->opacity() > 0 && fade->opacity() < 1);
        toEnd(list->motion());
        // Once the motion ends, the fade effect is taken off the added row.
        QCOMPARE(added->graphicsEffect(), nullptr);
        QCoreApplication::processEvents();

        auto fresh = dailyView();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        QCoreApplication::processEvents();
        // Heights must match before the images can be compared, because the page lays out below
        // the list.
        QCOMPARE(list->height(), fresh->list()->height());
        // The list with the add field and the legend under it (the header rolls on its own).
        QCOMPARE(drawn(list->parentWidget()), drawn(fresh->list()->parentWidget()));
    }
};

QUILLET_TEST_MAIN(ListMotionTest)
#include "test_list_motion.moc"
