// All Dailies rows deleted by a swipe to the left, with the mouse or a horizontal wheel: the
// row follows and uncovers "Delete", a full swipe deletes as the row's "Delete" does, a short
// one springs back to exactly where it was, and drags up or down still reorder.
#include "daily_fixture.h"
#include "look/swipe.h"
#include "store_fixture.h"
#include "test_support.h"
#include "views/insight/all_dailies.h"
#include "views/insight/row_list.h"
#include "views/insight/swipe_to_delete.h"
#include <QVariantAnimation>
#include <QWheelEvent>

using namespace quillet;
using test::checksOf;
using test::dailyToday;
using test::holds;
using test::insertCheck;
using test::insertDaily;

namespace {

// A horizontal wheel over `at` of the list: pixels as a touchpad gives them, or notches.
void wheel(QWidget* list, const QPoint& at, const QPoint& pixels, Qt::ScrollPhase phase,
           const QPoint& angle = {}) {
    QWheelEvent event(at, list->mapToGlobal(at), pixels, angle.isNull() ? pixels * 2 : angle,
                      Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(list, &event);
}

} // namespace

class SwipeToDeleteTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    std::unique_ptr<AllDailies> sheet;
    DailyPtr a, b, c;

    ModelContext& context() { return store.context(); }
    RowList* list() { return sheet->list(); }
    QWidget* rowOf(const DailyPtr& daily) {
        return list()->rowWidget(list()->indexOf(daily->id()));
    }
    // Hands the sheet the store's dailies, as the Daily tab does after each change.
    void feed() { sheet->setDailies(context().dailies()); }
    QImage drawn() {
        if (QWidget* focus = sheet->focusWidget()) focus->clearFocus();
        return list()->grab().toImage();
    }
    // A mouse drag of `daily`'s row by `by`, released there or not.
    void drag(const DailyPtr& daily, const QPoint& by, bool release) {
        const QPoint from = list()->rowRect(list()->indexOf(daily->id())).center();
        QTest::mousePress(list(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(list(), from + by * step / 4);
        if (release) QTest::mouseRelease(list(), Qt::LeftButton, {}, from + by);
    }

private slots:
    void init() {
        store.open();
        a = insertDaily(context(), "Walk", 0);
        b = insertDaily(context(), "Read", 1);
        c = insertDaily(context(), "Stretch", 2);
        insertCheck(context(), b, dailyToday);
        insertCheck(context(), b, test::daysBefore(dailyToday, 1));
        sheet = std::make_unique<AllDailies>(context());
        sheet->resize(AllDailies::sheetSize);
        feed();
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    }
    void cleanup() {
        sheet.reset();
        a = b = c = nullptr;
        store.close();
    }

    void aFullMouseSwipeDeletesAsDeleteDoes() {
        const QPoint from = list()->rowRect(1).center();
        drag(b, QPoint(-150, 4), false);
        // The row follows the pointer and uncovers "Delete" beside it.
        QCOMPARE(rowOf(b)->x(), -150);
        QWidget* reveal = sheet->swipe()->reveal();
        QVERIFY(reveal->isVisible());
        QCOMPARE(reveal->geometry(),
                 QRect(rowOf(b)->width() - 150, rowOf(b)->y(), 150, rowOf(b)->height()));
        QTest::mouseRelease(list(), Qt::LeftButton, {}, from + QPoint(-150, 4));
        QVERIFY(!holds(context(), b)); // written at once, with its checks
        QCOMPARE(checksOf(context(), b), 0);
        QVERIFY(holds(context(), a) && holds(context(), c));
        QVERIFY(!sheet->editor()); // a swipe is no click: nothing opens
        feed();
        QCOMPARE(list()->count(), 2);
        QVERIFY(!reveal->isVisible());
        QVERIFY(sheet->swipe()->swipedRow().isNull());
    }

    void aShortSwipeSpringsBackToWhereItWas() {
        list()->setSelection({b->id()}); // as the press of the swipe leaves it
        const QImage before = drawn();
        drag(b, QPoint(-int(swipeThreshold), 3), true); // at the threshold: not past it
        QVERIFY(holds(context(), b));
        QVERIFY(sheet->swipe()->spring()->isSpringing());
        sheet->swipe()->spring()->animation()->setCurrentTime(150);
        const int between = rowOf(b)->x();
        QVERIFY2(between < 0 && between > -int(swipeThreshold),
                 qPrintable(QString::number(between)));
        QVERIFY(sheet->swipe()->reveal()->isVisible());
        QVariantAnimation* spring = sheet->swipe()->spring()->animation();
        spring->setCurrentTime(spring->duration());
        QVERIFY(!sheet->swipe()->spring()->isSpringing());
        QCOMPARE(rowOf(b)->x(), 0);
        QVERIFY(!sheet->swipe()->reveal()->isVisible());
        QCOMPARE(drawn(), before);
    }

    void aSpringBackStopsWhenTheWindowIsMinimised() {
        drag(b, QPoint(-60, 0), true);
        QVERIFY(sheet->swipe()->spring()->isSpringing());
        sheet->showMinimized();
        QVERIFY(!sheet->swipe()->spring()->isSpringing());
        QCOMPARE(rowOf(b)->x(), 0);
        QVERIFY(!sheet->swipe()->reveal()->isVisible());
        QVERIFY(holds(context(), b));
    }

    void rightwardsUpAndDownAreNoSwipe() {
        drag(b, QPoint(150, 0), true); // to the right: nothing
        QCOMPARE(rowOf(b)->x(), 0);
        QVERIFY(holds(context(), b));
        QVERIFY(!sheet->swipe()->reveal()->isVisible());
        // Mostly downwards, a little to the left: the list's own drag, which reorders.
        const QPoint from = list()->rowRect(0).center();
        QTest::mousePress(list(), Qt::LeftButton, {}, from);
        QTest::mouseMove(list(), from + QPoint(-4, 12));
        QTest::mouseMove(list(), list()->rowRect(2).bottomLeft() + QPoint(20, -2));
        QTest::mouseRelease(list(), Qt::LeftButton, {},
                            list()->rowRect(2).bottomLeft() + QPoint(20, -2));
        QVERIFY(holds(context(), a));
        QCOMPARE(a->order(), 2);
        QCOMPARE(rowOf(a)->x(), 0);
    }

    void aTouchpadSwipeDeletesPastTheThreshold() {
        const QPoint over = list()->rowRect(1).center();
        wheel(list(), over, QPoint(-40, 0), Qt::ScrollBegin);
        QCOMPARE(rowOf(b)->x(), -40);
        for (int i = 0; i < 3; ++i)
            wheel(list(), over, QPoint(-40, 2), Qt::ScrollUpdate);
        QCOMPARE(rowOf(b)->x(), -160);
        QVERIFY(holds(context(), b));
        wheel(list(), over, QPoint(), Qt::ScrollEnd);
        QVERIFY(!holds(context(), b));
        QCOMPARE(checksOf(context(), b), 0);
    }

    void aShortTouchpadSwipeSpringsBack() {
        const QPoint over = list()->rowRect(1).center();
        wheel(list(), over, QPoint(-30, 0), Qt::ScrollBegin);
        wheel(list(), over, QPoint(-30, 0), Qt::ScrollUpdate);
        wheel(list(), over, QPoint(), Qt::ScrollEnd);
        QVERIFY(holds(context(), b));
        QVERIFY(test::waitUntil([&] { return !sheet->swipe()->spring()->isSpringing(); }));
        QCOMPARE(rowOf(b)->x(), 0);
    }

    void aWheelWithoutPhasesEndsItsSwipeAfterAPause() {
        const QPoint over = list()->rowRect(2).center();
        for (int i = 0; i < 4; ++i) // notches of a horizontal wheel, 40 pixels each
            wheel(list(), over, QPoint(), Qt::NoScrollPhase, QPoint(-120, 0));
        QCOMPARE(rowOf(c)->x(), -160);
        QVERIFY(holds(context(), c));
        QVERIFY(test::waitUntil([&] { return !holds(context(), c); }));
    }

    void anUpAndDownWheelStillScrolls() {
        const QPoint over = list()->rowRect(1).center();
        QWheelEvent event(over, list()->mapToGlobal(over), QPoint(0, -40), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list(), &event);
        QVERIFY(!event.isAccepted() || sheet->swipe()->swipedRow().isNull());
        QCOMPARE(rowOf(b)->x(), 0);
    }
};

QUILLET_TEST_MAIN(SwipeToDeleteTest)
#include "test_swipe_to_delete.moc"
