// The review of leftovers: the swipe decision, the texts, keeping and letting go against a real
// store, and the sheet that closes by itself once nothing is left.
#include "look/palette.h"
#include "look/sheet_host.h"
#include "model/calendar.h"
#include "model/planning.h"
#include "shell/root_view.h"
#include "store_fixture.h"
#include "test_support.h"
#include "views/plan/priority_picker.h"
#include "views/plan/review_card.h"
#include "views/plan/review_sheet.h"
#include "views/plan/review_view.h"
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

using namespace quillet;

namespace {
// A Wednesday; with the default week (from Sunday) last week ended on Saturday the 9th.
const QDateTime today = QDate(2024, 3, 13).startOfDay();
const QDateTime lastThursday = QDate(2024, 3, 7).startOfDay();
const int weekStart = 1; // Sunday

// The centre of a control of a card in the stack, in the coordinates of the view's window.
QPoint centreOf(ReviewView& view, QWidget* control) {
    auto* card = qobject_cast<ReviewCard*>(control->parentWidget());
    const QPointF inScene =
        card->graphicsProxyWidget()->mapToScene(QRectF(control->geometry()).center());
    QGraphicsView* stack = view.stackView();
    return stack->viewport()->mapTo(view.window(), stack->mapFromScene(inScene));
}

// The pointer as the window system reports it: presses and releases stamped with the times
// given, so that two presses close together make a double-click as they would on screen.
class Pointer {
public:
    explicit Pointer(QWidget* window)
        : window_(window->windowHandle()), clock_(QTest::lastMouseTimestamp + 1000) {}
    ~Pointer() { QTest::lastMouseTimestamp = int(clock_ + 1000); }

    // A press at `at` ms from now on the clock, and the release `heldMs` later.
    void click(const QPoint& pos, int at, int heldMs = 40) {
        send(pos, Qt::LeftButton, QEvent::MouseButtonPress, at);
        send(pos, Qt::NoButton, QEvent::MouseButtonRelease, at + heldMs);
    }

private:
    void send(const QPoint& pos, Qt::MouseButtons state, QEvent::Type type, int at) {
        qt_handleMouseEvent(window_, pos, window_->mapToGlobal(pos), state, Qt::LeftButton, type,
                            Qt::NoModifier, int(clock_ + at));
        QCoreApplication::processEvents();
    }
    QWindow* window_;
    ulong clock_;
};
} // namespace

class ReviewTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    ModelContext& context() { return store.context(); }

    // Leftovers of priorities 9, 8, … planned on last Thursday.
    TaskList addLeftovers(int count) {
        for (int i = 0; i < count; ++i) {
            auto task = std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i + 1), 9 - i,
                                                   lastThursday, lastThursday);
            context().insert(task);
        }
        return leftovers(context().tasks(), today, weekStart);
    }

private slots:
    void init() { store.open(); }
    void cleanup() { store.close(); }

    void swipeDecidesPastTheThreshold_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("outcome");
        QTest::newRow("121 keeps") << 121.0 << int(SwipeOutcome::keep);
        QTest::newRow("120 springs back") << 120.0 << int(SwipeOutcome::springBack);
        QTest::newRow("-120 springs back") << -120.0 << int(SwipeOutcome::springBack);
        QTest::newRow("-121 lets go") << -121.0 << int(SwipeOutcome::letGo);
        QTest::newRow("rest") << 0.0 << int(SwipeOutcome::springBack);
    }
    void swipeDecidesPastTheThreshold() {
        QFETCH(qreal, width);
        QFETCH(int, outcome);
        QCOMPARE(int(swipeOutcome(width)), outcome);

        auto task = std::make_shared<TodoTask>(QStringLiteral("t"), 6);
        int kept = 0, letGo = 0;
        ReviewCard card(
            task, 0, "1 of 1", [&](int p) { kept = p; }, [&] { ++letGo; }, 6);
        card.dragChanged(QPointF(width, 30));
        card.dragEnded(QPointF(width, 30));
        QCOMPARE(kept, outcome == int(SwipeOutcome::keep) ? 6 : 0);
        QCOMPARE(letGo, outcome == int(SwipeOutcome::letGo) ? 1 : 0);
        if (outcome == int(SwipeOutcome::springBack))
            QVERIFY(test::waitUntil([&] { return card.drag().isNull(); }));
        else
            QCOMPARE(card.drag(), QPointF(width, 30)); // leaves from where it was released
    }

    // A card springing back when its window is minimised rests at once, and one that is not
    // on screen never springs.
    void cardSpringsBackOnlyOnScreen() {
        ReviewCard card(std::make_shared<TodoTask>(), 0, QString(), {}, {}, 5);
        card.resize(400, 300);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.dragEnded(QPointF(80, 0));
        QVERIFY(card.drag().x() > 0);
        card.showMinimized();
        QCoreApplication::processEvents();
        QCOMPARE(card.drag(), QPointF()); // the spring back would take a good half second
        card.hide();
        card.dragEnded(QPointF(-80, 0));
        QCOMPARE(card.drag(), QPointF());
    }

    void swipeHintFollowsTheDrag() {
        Palette::setDark(false);
        ReviewCard card(std::make_shared<TodoTask>(), 0, QString(), {}, {}, 5);
        QCOMPARE(card.hintOpacity(), 0.0);
        card.dragChanged(QPointF(60, 0));
        QCOMPARE(card.hintText(), QStringLiteral("Keep"));
        QCOMPARE(card.hintColor(), Palette::accent());
        QCOMPARE(card.hintOpacity(), 0.5);
        card.dragChanged(QPointF(-300, 0));
        QCOMPARE(card.hintText(), QStringLiteral("Let go"));
        QCOMPARE(card.hintColor(), Palette::inkSecondary());
        QCOMPARE(card.hintOpacity(), 1.0);
    }

    void textsCountTheLeftovers_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("button");
        const QString rest = " left from last week. Keep what still matters.";
        QTest::newRow("only one") << 1 << 1 << "1 of 1"
                                  << "1 thing" + rest << "Let go of it";
        QTest::newRow("first of five") << 5 << 5 << "1 of 5"
                                       << "5 things" + rest << "Let go of all 5";
        QTest::newRow("second of five") << 4 << 5 << "2 of 5"
                                        << "4 things" + rest << "Let go of all 4";
        QTest::newRow("last of five") << 1 << 5 << "5 of 5"
                                      << "1 thing" + rest << "Let go of it";
        QTest::newRow("more arrived") << 7 << 5 << "1 of 7"
                                      << "7 things" + rest << "Let go of all 7";
        QTest::newRow("not yet counted") << 12 << 0 << "1 of 12"
                                         << "12 things" + rest << "Let go of all 12";
    }
    void textsCountTheLeftovers() {
        QFETCH(int, left);
        QFETCH(int, total);
        QFETCH(QString, position);
        QFETCH(QString, summary);
        QFETCH(QString, button);
        QCOMPARE(ReviewView::positionText(size_t(left), total), position);
        QCOMPARE(ReviewView::summaryText(size_t(left)), summary);
        QCOMPARE(ReviewView::letGoAllTitle(size_t(left)), button);
    }

    void dayLineNamesThePlanningDayOnlyOnIt_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("weekStart");
        QTest::addColumn<QString>("line");
        const QDateTime sunday = QDate(2024, 3, 10).startOfDay();
        QTest::newRow("planning day") << sunday << 1 << "Sunday · Planning day";
        QTest::newRow("its evening") << sunday.addSecs(20 * 3600) << 1 << "Sunday · Planning day";
        QTest::newRow("a later day") << today << 1 << "Wednesday";
        QTest::newRow("the day before") << sunday.addDays(-1) << 1 << "Saturday";
        QTest::newRow("week from Wednesday") << today << 4 << "Wednesday · Planning day";
        QTest::newRow("week from Monday") << sunday << 2 << "Sunday";
        QTest::newRow("stored 0 reads as Sunday") << sunday << 0 << "Sunday · Planning day";
        // The clocks go back that night; the day is still the planning day.
        QTest::newRow("autumn change")
            << QDate(2024, 10, 27).startOfDay() << 1 << "Sunday · Planning day";
    }
    void dayLineNamesThePlanningDayOnlyOnIt() {
        QFETCH(QDateTime, when);
        QFETCH(int, weekStart);
        QFETCH(QString, line);
        QCOMPARE(ReviewView::dayLineText(when, weekStart), line);
    }

    void cardSaysWhereTheTaskCameFrom() {
        TodoTask planned(QStringLiteral("p"), 5, lastThursday);
        TodoTask unplanned(QStringLiteral("u"), 5);
        QCOMPARE(ReviewCard::origin(planned), QStringLiteral("From last Thursday"));
        QCOMPARE(ReviewCard::origin(unplanned), QStringLiteral("Never got planned"));
    }

    void keepingReplacesTheLeftoverWithACopy() {
        TaskList all = addLeftovers(5);
        ReviewView view(context());
        view.setLeftovers(all, today, weekStart);
        view.resize(480, 640);
        view.show();
        QCOMPARE(view.total(), 5);
        QCOMPARE(view.dayLine(), QStringLiteral("Wednesday")); // a week started on Sunday
        auto cards = view.cards();
        QCOMPARE(cards.size(), size_t(3));
        for (ReviewCard* card : cards)
            QCOMPARE(card->position(), QStringLiteral("1 of 5"));
        QVERIFY(cards[0]->isEnabled());
        QVERIFY(!cards[1]->isEnabled() && !cards[2]->isEnabled()); // only the top card acts

        // The second card's chosen priority stays with its record as the stack moves up.
        cards[1]->picker()->setPriority(2);
        const TaskPtr first = all[0];
        cards[0]->picker()->setPriority(8);
        cards[0]->keepButton()->click();

        QVERIFY(first->droppedAt());
        QCOMPARE(first->priority(), 9); // only the copy gets the chosen priority
        TaskPtr copy;
        for (const auto& task : context().tasks())
            if (task->id() == keptCopyId(first->id())) copy = task;
        QVERIFY(copy);
        QCOMPARE(copy->title(), first->title());
        QCOMPARE(copy->priority(), 8);
        QVERIFY(!copy->day());
        QVERIFY(copy->isOpen());
        QCOMPARE(context().tasks().size(), size_t(6));

        // The holder hands the new leftovers; the kept copy is not among them.
        view.setLeftovers(leftovers(context().tasks(), today, weekStart), today, weekStart);
        cards = view.cards();
        QCOMPARE(cards.size(), size_t(3));
        QCOMPARE(cards[0]->task(), all[1]);
        QCOMPARE(cards[0]->priority(), 2);
        QCOMPARE(cards[0]->position(), QStringLiteral("2 of 5"));
        QVERIFY(cards[0]->isEnabled());
        QCOMPARE(view.summary(), ReviewView::summaryText(4));
    }

    void lettingAllGoDropsEveryLeftover() {
        TaskList all = addLeftovers(5);
        ReviewView view(context());
        view.setLeftovers(all, today, weekStart);
        view.show();
        QCOMPARE(view.letGoAllButton()->text(), QStringLiteral("Let go of all 5"));
        view.letGoAllButton()->click();
        for (const auto& task : all)
            QVERIFY(task->droppedAt()); // the two not shown as well
        QCOMPARE(context().tasks().size(), size_t(5));
        QVERIFY(view.cards().empty());
    }

    void swipeWithTheMouseKeepsTheTopCard() {
        TaskList all = addLeftovers(2);
        ReviewView view(context());
        view.setLeftovers(all, today, weekStart);
        view.resize(480, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* viewport = view.stackView()->viewport();
        ReviewCard* top = view.cards().front();
        // Grab the card by its title.
        QLabel* title = nullptr;
        for (QLabel* label : top->findChildren<QLabel*>())
            if (label->text() == top->task()->title()) title = label;
        QVERIFY(title);
        const QPoint start = view.stackView()->mapFromScene(
            top->graphicsProxyWidget()->mapToScene(QPointF(title->geometry().center())));

        // A short movement starts no swipe.
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(15, 0));
        QCOMPARE(top->drag(), QPointF());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(15, 0));
        QVERIFY(!all[0]->droppedAt());

        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        for (int x = 30; x <= 150; x += 30)
            QTest::mouseMove(viewport, start + QPoint(x, 4));
        QCOMPARE(top->drag(), QPointF(150, 4));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(150, 4));
        QVERIFY(all[0]->droppedAt());
        QCOMPARE(context().tasks().size(), size_t(3));
    }

    // While a decided card flies away, the pointer reaches the card now on top, where it rests
    // however far up the stack it is drawn yet: clicks on "Keep" a fifth of a second apart
    // (every other one a double-click to the window system) keep one leftover each, in order,
    // each once.
    void clicksWhileACardLeavesDecideTheNextCard_data() {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("a fifth of a second apart") << 200;
        QTest::newRow("before anything has moved") << 0;
    }
    void clicksWhileACardLeavesDecideTheNextCard() {
        QFETCH(int, waitMs);
        TaskList all = addLeftovers(6);
        ReviewView view(context());
        view.setLeftovers(all, today, weekStart);
        view.resize(480, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPoint keep = centreOf(view, view.cards().front()->keepButton());
        Pointer pointer(&view);
        for (int i = 0; i < 5; ++i) {
            pointer.click(keep, i * 200);
            QCOMPARE(view.cards().front()->task(), all[i + 1]);
            QTest::qWait(waitMs);
        }
        for (int i = 0; i < 6; ++i)
            QCOMPARE(bool(all[i]->droppedAt()), i < 5);
        QCOMPARE(context().tasks().size(), size_t(6 + 5)); // one copy of each
    }

    // The second click of a fast double-click was meant for the card its first click decided.
    void fastDoubleClickOnKeepKeepsOneLeftover() {
        TaskList all = addLeftovers(4);
        ReviewView view(context());
        view.setLeftovers(all, today, weekStart);
        view.resize(480, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPoint keep = centreOf(view, view.cards().front()->keepButton());
        Pointer pointer(&view);
        pointer.click(keep, 0, 30);
        pointer.click(keep, 90, 30);
        QVERIFY(all[0]->droppedAt());
        QVERIFY(!all[1]->droppedAt());
        QCOMPARE(context().tasks().size(), size_t(4 + 1));
        QCOMPARE(view.cards().front()->task(), all[1]);
    }

    void swipeRightAfterAKeepMovesTheNextCard() {
        TaskList all = addLeftovers(4);
        ReviewView view(context());
        view.setLeftovers(all, today, weekStart);
        view.resize(480, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* viewport = view.stackView()->viewport();
        const QPoint keep =
            view.stackView()->mapFromScene(view.cards().front()->graphicsProxyWidget()->mapToScene(
                QRectF(view.cards().front()->keepButton()->geometry()).center()));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, keep);
        QVERIFY(all[0]->droppedAt());
        ReviewCard* next = view.cards().front();
        QCOMPARE(next->task(), all[1]);

        // Between the buttons, on the card itself: where the old card is still drawn.
        QTest::qWait(50);
        const QPoint start = keep - QPoint(120, 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        for (int x = 30; x <= 150; x += 30)
            QTest::mouseMove(viewport, start + QPoint(x, 0));
        QCOMPARE(next->drag(), QPointF(150, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(150, 0));
        QVERIFY(all[1]->droppedAt());
        QCOMPARE(view.cards().front()->task(), all[2]);
    }

    // Space on the focused "Keep" keeps the top card, and the focus goes to the next card's.
    void keysDecideTheNextCardAtOnce() {
        TaskList all = addLeftovers(4);
        ReviewView view(context());
        view.setLeftovers(all, today, weekStart);
        view.resize(480, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.cards().front()->keepButton()->setFocus();
        QVERIFY(view.cards().front()->keepButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(all[0]->droppedAt());
        QVERIFY(view.cards().front()->keepButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(all[1]->droppedAt());
        QVERIFY(!all[2]->droppedAt());
        QCOMPARE(context().tasks().size(), size_t(4 + 2));
    }

    void titlesShowAsPlainText() {
        auto task =
            std::make_shared<TodoTask>(QStringLiteral("<b>x</b>"), 5, lastThursday, lastThursday);
        context().insert(task);
        ReviewView view(context());
        view.setLeftovers({task}, today, weekStart);
        QLabel* title = nullptr;
        for (QLabel* label : view.cards().front()->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("<b>x</b>")) title = label;
        QVERIFY(title);
        QCOMPARE(title->textFormat(), Qt::PlainText);
    }

    void sheetClosesOnceNothingIsLeft() {
        TaskList all = addLeftovers(2);
        QWidget window;
        window.resize(900, 700);
        RootView root(context(), today, &window);
        root.resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ReviewSheet* sheet = root.reviewSheet();
        QVERIFY(test::waitUntil([&] { return sheet->isShown(); }));
        auto* view = qobject_cast<ReviewView*>(sheet->content());
        QVERIFY(view);
        QCOMPARE(view->total(), 2);
        QCOMPARE(view->cards().size(), size_t(2));
        QCOMPARE(view->dayLine(), QStringLiteral("Wednesday")); // the week starts on Sunday
        // Neither Escape nor a stray Return decides anything or closes the sheet.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!all[0]->droppedAt() && !all[1]->droppedAt());
        QVERIFY(sheet->isShown());
        QCOMPARE(SheetHost::of(&root)->top(), sheet->sheet());

        view->letGo(all[0]);
        QVERIFY(test::waitUntil([&] { return root.leftovers().size() == 1; }));
        QCOMPARE(sheet->content(), view); // updated in place
        QCOMPARE(view->cards().front()->position(), QStringLiteral("2 of 2"));
        QVERIFY(sheet->isShown());

        QPointer<QWidget> card = sheet->sheet();
        view->keep(all[1], 3);
        QVERIFY(test::waitUntil([&] { return !sheet->isShown(); }));
        QVERIFY(root.leftovers().empty());
        QVERIFY(SheetHost::of(&root)->isEmpty());
        QVERIFY(test::waitUntil([&] { return card.isNull(); }));

        // A review presented again later is a new one and counts afresh.
        context().insert(
            std::make_shared<TodoTask>(QStringLiteral("late"), 4, lastThursday, lastThursday));
        QVERIFY(test::waitUntil([&] { return sheet->isShown(); }));
        view = qobject_cast<ReviewView*>(sheet->content());
        QVERIFY(view);
        QCOMPARE(view->total(), 1);
        QCOMPARE(view->cards().front()->position(), QStringLiteral("1 of 1"));
    }
};

QUILLET_TEST_MAIN(ReviewTest)
#include "test_review.moc"
