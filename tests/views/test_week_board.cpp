// The week board: its measures and texts, the drop rule, checking cards, and the page built
// from a real store.
#include "look/accessible_hiding.h"
#include "look/clamped_text.h"
#include "look/page_header.h"
#include "look/palette.h"
#include "look/rolling_label.h"
#include "look/sheet_host.h"
#include "look/spring_motion.h"
#include "look/spring_value.h"
#include "look/symbol.h"
#include "model/calendar.h"
#include "model/planning.h"
#include "model/settings.h"
#include "model/toggle_intents.h"
#include "model/week_rules.h"
#include "store_fixture.h"
#include "test_support.h"
#include "views/plan/card_flights.h"
#include "views/plan/check_circle.h"
#include "views/plan/day_column.h"
#include "views/plan/task_card.h"
#include "views/plan/week_board.h"
#include "views/plan/week_view.h"
#include <QDrag>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

using namespace quillet;

namespace {
// Parses an ISO date such as "2026-03-04" and returns the local midnight that starts it; every
// date in the tests below is built this way, so all comparisons are between start-of-day times.
QDateTime day(const char* date) {
    return QDate::fromString(date, Qt::ISODate).startOfDay();
}

// One wheel turn over `widget` at its centre, delivered as the window delivers it: to the widget
// first, then up its parents while none takes it.
void turnWheel(QWidget* widget, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The centre in the widget's own coordinates: a 100×40 widget is turned at (50, 20), which
    // lands over the widget itself rather than any margin.
    const QPointF at = QRectF(widget->rect()).center();
    // Only the angle delta is set (the pixel delta is empty), and under Qt's convention 120 units
    // is one notch, so QPoint(0, -120) is one notch down and QPoint(0, 120) one notch up.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Only the window system's turns go up the parents (sendEvent would make it a synthetic one).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Passing the event through the application's notify gives it Qt's wheel propagation: a wheel
    // event the widget leaves unaccepted is offered to each parent in turn.
    qApp->notify(widget, &wheel);
}

// The first QScrollArea found under the column is taken as the column's card list; its vertical
// bar's value is the list's scroll place.
QScrollBar* cardsBar(DayColumn* column) {
    return column->findChild<QScrollArea*>()->verticalScrollBar();
}

// The card that shows `task` on the board, if any.
TaskCard* cardOf(const WeekView& view, const TaskPtr& task) {
    // A linear walk over every column and card, matching by TaskPtr equality; the first card found
    // wins, and nullptr means no column shows the task.
    for (DayColumn* column : view.columns())
        for (TaskCard* card : column->cards())
            if (card->task() == task) return card;
    return nullptr;
}

// Ends every column count's roll under way, so the board draws its numbers at rest.
void endCountRolls(const WeekView& view) {
    // Only labels that exist and are mid-roll are touched; a label at rest is left as it is.
    for (DayColumn* column : view.columns())
        if (RollingLabel* count = column->countLabel(); count && count->isRolling()) {
            // Setting the roll's time to its duration runs it to its end, so the label draws the
            // final count at once instead of waiting on the clock.
            auto* roll = count->findChild<QVariantAnimation*>();
            roll->setCurrentTime(roll->duration());
        }
}

// Steps a spring's clock on by `ms`, a frame at a time, as the animation clock would.
void stepSpring(SpringValue* value, int ms) {
    // Each step adds 16 ms to the motion's clock; the loop stops early once the spring rests, so
    // asking for more time than it needs does no harm.
    SpringMotion* motion = value->motion();
    // The loop rounds up to whole frames: for ms = 40 it steps at t = 0, 16 and 32, i.e. 48 ms;
    // for 96 it takes six steps, exactly 96 ms.
    for (int t = 0; t < ms && motion->isMoving(); t += 16)
        motion->setCurrentTime(motion->currentTime() + 16);
}

// Steps a spring until it rests.
void settleSpring(SpringValue* value) {
    // 10000 ms is about 625 frames, taken as long enough for any spring here to come to rest; the
    // check then fails the test if it is still moving.
    stepSpring(value, 10000);
    QVERIFY(!value->isMoving());
}

// How many pixels of `image` are close to `colour` (antialiased edges aside).
int pixelsNear(const QImage& image, const QColor& colour) {
    // A pixel counts when it is nearly opaque (alpha above 200) and each channel is within 23 of
    // the target: against black, (20, 10, 5) counts while (30, 0, 0) does not.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.alpha() > 200 && qAbs(c.red() - colour.red()) < 24 &&
                 qAbs(c.green() - colour.green()) < 24 && qAbs(c.blue() - colour.blue()) < 24;
        }
    return n;
}

// The column's cards all made (a long column makes them as they come into view), then its list
// scrolled to `place`, or to its end when `place` is past it.
void scrollCards(DayColumn* column, int place) {
    // Up to 20 rounds of pushing the bar to its end and flushing posted events; each round lets
    // newly made cards lay out, which can raise the maximum, and the loop ends once the value
    // reaches a maximum that no longer grows.
    QScrollBar* bar = cardsBar(column);
    for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i) {
        bar->setValue(bar->maximum());
        QCoreApplication::sendPostedEvents(); // the next cards laid out
    }
    // QScrollBar clamps the value into its range, so a place past the end, such as 1 << 20, lands
    // on the maximum.
    bar->setValue(place);
}

// Lets a replaced column lay out what it has left and go.
void settle() {
    // processEvents lays out pending changes, but objects queued with deleteLater are not removed
    // by it, so the DeferredDelete events are sent explicitly; the second processEvents handles
    // layouts that the removal sets off.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The card of `column` whose middle is nearest the middle of the column's list as shown.
TaskCard* cardInView(DayColumn* column) {
    // Distances are measured in the viewport's coordinates, so the list's scroll place is already
    // taken into account.
    QWidget* viewport = column->findChild<QScrollArea*>()->viewport();
    const int middle = viewport->height() / 2;
    TaskCard* nearest = nullptr;
    int distance = INT_MAX;
    for (TaskCard* card : column->cards()) {
        const int y = card->mapTo(viewport, card->rect().center()).y();
        // Strict less-than keeps the earlier card on a tie; with a 500 px viewport (middle 250)
        // and card centres at 240 and 262, the card at 240 wins (10 against 12).
        if (qAbs(y - middle) < distance) distance = qAbs(y - middle), nearest = card;
    }
    return nearest;
}
} // namespace

// Each test function gets a freshly opened store, because QtTest runs init before and cleanup
// after every one; tasks added through add() live in that store and are gone by the next test.
class WeekBoardTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    ModelContext& context() { return store.context(); }

    // The task is built with the given title, a priority that defaults to 5 and an optional day,
    // then inserted into the store's context; the shared pointer returned lets a test change the
    // task in place.
    TaskPtr add(const QString& title, qint64 priority = 5,
                std::optional<QDateTime> on = std::nullopt) {
        auto task = std::make_shared<TodoTask>(title, priority, on);
        context().insert(task);
        return task;
    }
    // The task list is copied when this is called, so a view sees a change to the store only once
    // it is handed a new state through setState.
    ShellState state(const QDateTime& today) {
        ShellState s;
        s.tasks = context().tasks();
        s.today = today;
        return s;
    }

    // Shows `view` over the store's state on `today`, once it is on screen.
    bool showBoard(WeekView& view, const QDateTime& today) {
        // The 1000×700 size is narrower than the 1524 px that seven 196 px columns need, so these
        // boards scroll sideways.
        view.resize(1000, 700);
        view.setState(state(today), context());
        view.show();
        // Returns false if the window is not exposed within QTest's default wait, which each
        // caller turns into a failure with QVERIFY.
        return QTest::qWaitForWindowExposed(&view);
    }

private slots:
    void init() {
        store.open();
        // Removing the key means each test reads the resetWeekday setting as unset, whatever an
        // earlier run wrote.
        Settings::shared().remove(QStringLiteral("resetWeekday"));
    }
    void cleanup() { store.close(); }

    void columnWidthFillsWideBoardsAndScrollsNarrowOnes_data() {
        // Each row pairs a board width with the column width expected from boardColumnWidth.
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("column");
        // 900 is below 7 × 196 + 152 = 1524, so columns keep 196 px and the board scrolls.
        QTest::newRow("default window") << 900.0 << 196.0;
        // At 1524 the seven 196 px columns and the 152 px outside them fill the width exactly.
        QTest::newRow("exactly full") << 1524.0 << 196.0;
        // Past that, the width left after 152 px is shared out: (1600 − 152) / 7 ≈ 206.86 px.
        QTest::newRow("wide") << 1600.0 << (1600.0 - 152) / 7;
    }
    void columnWidthFillsWideBoardsAndScrollsNarrowOnes() {
        QFETCH(qreal, width);
        QFETCH(qreal, column);
        QCOMPARE(boardColumnWidth(width), column);
    }

    void rangeTextRunsFromTheWeekStartToItsSixthWorkDay() {
        // March 4, 2026 is a Wednesday; with 1 passed as the week argument, its range runs from
        // Sunday March 1 to Saturday March 7.
        QCOMPARE(boardRangeText(weekInterval(day("2026-03-04"), 1)),
                 QStringLiteral("March 1 \u2013 March 7"));
        // Across a change to summer time the last day is still the seventh.
        QCOMPARE(boardRangeText(weekInterval(day("2026-03-30"), 1)),
                 QStringLiteral("March 29 \u2013 April 4"));
        // The locale orders and punctuates the day and month.
        const QLocale english;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = boardRangeText(weekInterval(day("2026-03-04"), 1));
        // The default is restored before comparing, so a failed comparison cannot leave German in
        // force for later tests.
        QLocale::setDefault(english);
        QCOMPARE(german, QStringLiteral("1. März \u2013 7. März"));
    }

    void countsAndEmptyTexts() {
        // All four tasks are on today and only a is checked, so the dated count reads done/total.
        const QDateTime today = day("2026-03-04");
        auto a = add("a", 5, today), b = add("b", 5, today), c = add("c", 5, today),
             d = add("d", 5, today);
        a->toggle(today);
        // With a day: done over total, 1 of 4 here.
        QCOMPARE(columnCountText(today, {a, b, c, d}), QStringLiteral("1/4"));
        // Without a day (the Unplanned column) only the number of tasks is shown.
        QCOMPARE(columnCountText(std::nullopt, {b, c, d}), QStringLiteral("3"));
        // No tasks at all gives an empty text rather than "0/0".
        QCOMPARE(columnCountText(today, {}), QString());
        // Past days read "Nothing planned"; today and later days read "Free day"; Unplanned reads
        // "Everything's planned".
        QCOMPARE(emptyColumnText(std::nullopt, today), QStringLiteral("Everything's planned"));
        QCOMPARE(emptyColumnText(day("2026-03-03"), today), QStringLiteral("Nothing planned"));
        QCOMPARE(emptyColumnText(today, today), QStringLiteral("Free day"));
        QCOMPARE(emptyColumnText(day("2026-03-05"), today), QStringLiteral("Free day"));
    }

    void dropMovesOnlyTasksNamedExactly() {
        const QDateTime thursday = day("2026-03-05");
        // One hour into Wednesday, used as the moment of the move.
        const QDateTime now = day("2026-03-04").addSecs(3600);
        auto a = add("a"), b = add("b"), c = add("c");
        const TaskList all = context().tasks();
        // The drag text is 36 characters long and already upper case; the lower-case form below is
        // rejected, so matching is exact and case-sensitive.
        QCOMPARE(dragText(*a).size(), 36);
        QCOMPARE(dragText(*a), dragText(*a).toUpper());

        // A drop naming no known task returns false and changes nothing, as a's missing day
        // confirms.
        QVERIFY(!dropOnColumn({QStringLiteral("not an id")}, all, thursday, now));
        QVERIFY(!dropOnColumn({dragText(*a).toLower()}, all, thursday, now));
        QVERIFY(!a->day());

        // Several ids move in the store's order, whatever order they came in.
        QVERIFY(
            dropOnColumn({dragText(*c), dragText(*a), QStringLiteral("x")}, all, thursday, now));
        QCOMPARE(a->day(), std::optional<QDateTime>(thursday));
        QCOMPARE(c->day(), std::optional<QDateTime>(thursday));
        QVERIFY(!b->day());
        // c was named before a, yet the tasks come back as {a, c}, in the store's order.
        QCOMPARE(tasksNamedBy({dragText(*c), dragText(*a)}, all), TaskList({a, c}));
    }

    void dropOnItsOwnColumnStillMoves() {
        const QDateTime now = day("2026-03-04").addSecs(3600);
        auto a = add("a");
        // Saved so the drop can be shown to change it even though the task stays in Unplanned.
        const auto listed = a->listedAt();
        // The drop target is Unplanned (no day), where a already is; the call still reports a
        // move.
        QVERIFY(dropOnColumn({dragText(*a)}, context().tasks(), std::nullopt, now));
        QCOMPARE(a->listedAt(), now); // newest in its priority group
        QVERIFY(listed != a->listedAt());
    }

    void doneCardKeepsItsCompletionWhenMoved() {
        const QDateTime today = day("2026-03-04");
        auto a = add("a", 5, today);
        // Checked a minute into the day, so completedAt holds a specific time to compare against.
        a->toggle(today.addSecs(60));
        const auto done = a->completedAt();
        // Moving the done task to Friday March 6 must not reopen it or restamp its completion.
        QVERIFY(dropOnColumn({dragText(*a)}, context().tasks(), day("2026-03-06"), today));
        QCOMPARE(a->completedAt(), done);
    }

    void checkingAnUnplannedCardPlansItTodayDoneAndDings() {
        auto a = add("a");
        int dings = 0;
        // Only the ding action is set; the counter records how many times the card plays it.
        TaskCard::Actions actions;
        actions.ding = [&] { ++dings; };
        TaskCard card(a, actions);
        // Checking an unplanned card does three things at once: the task is done, planned on the
        // current real day, and the ding plays.
        card.checkTapped();
        QVERIFY(a->isDone());
        // The day comes from the real clock, not from a fixed test date, because checkTapped is
        // given no time.
        QCOMPARE(a->day(), std::optional<QDateTime>(startOfDay(QDateTime::currentDateTime())));
        QCOMPARE(dings, 1);
        card.checkTapped(); // reopening plays nothing
        QCOMPARE(dings, 1);
    }

    void boardShowsTheWeekWithTodaysColumn() {
        const QDateTime wednesday = day("2026-03-04");
        // Three unplanned tasks (priorities 8, 5 and 3) give the Unplanned column a count of "3".
        add("u1", 8), add("u2", 5), add("u3", 3);
        // A task planned and checked on Monday March 2 gives that past column "1/1".
        add("past", 5, day("2026-03-02"))->toggle(day("2026-03-02"));
        add("today", 5, wednesday);
        WeekView view;
        QVERIFY(showBoard(view, wednesday));

        QCOMPARE(view.header()->title(), QStringLiteral("This week"));
        QCOMPARE(view.header()->subtitle(), QStringLiteral("March 1 \u2013 March 7"));
        QVERIFY(view.spreadButton()->isVisible());
        QVERIFY(view.replanButton()->toolTip().startsWith("Re-plan the rest of the week ("));
        const auto columns = view.columns();
        // One Unplanned column plus six day columns, Monday March 2 to Saturday March 7; index 3
        // is Wednesday.
        QCOMPARE(columns.size(), size_t(7));
        QVERIFY(!columns[0]->day());
        QCOMPARE(columns[0]->countText(), QStringLiteral("3"));
        QCOMPARE(columns[1]->day(), std::optional<QDateTime>(day("2026-03-02")));
        QCOMPARE(columns[1]->countText(), QStringLiteral("1/1"));
        QVERIFY(columns[1]->isPast());
        QCOMPARE(columns[2]->emptyText(), QStringLiteral("Nothing planned"));
        QVERIFY(columns[3]->isToday());
        QCOMPARE(columns[4]->emptyText(), QStringLiteral("Free day"));
        // At 1000 px the board is below 1524 px, so columns keep their 196 px.
        QCOMPARE(columns[0]->width(), 196);
        // Today's column is scrolled into the middle of the board.
        QVERIFY(test::waitUntil([&] { return view.board()->horizontalScrollBar()->value() > 0; }));
        // The column's x is in the board's content; subtracting the scroll value gives its centre
        // in viewport coordinates, which must lie within 2 px of the viewport's middle.
        const int centre = columns[3]->x() + columns[3]->width() / 2 -
                           view.board()->horizontalScrollBar()->value();
        QVERIFY(qAbs(centre - view.board()->viewport()->width() / 2) <= 2);
    }

    void pastColumnsShowAtSixtyPercentAndStillTakeThePointer() {
        const QDateTime wednesday = day("2026-03-04");
        auto monday = add("done on Monday", 8, day("2026-03-02"));
        monday->toggle(day("2026-03-02").addSecs(3600));
        add("open on Monday", 3, day("2026-03-02"));
        WeekView view;
        // The page's Window colour is set to the app background and filled, so pixels behind the
        // veil are exactly Palette::background(), which the mix below uses.
        QPalette window = view.palette(); // the page stands on the window's background
        window.setColor(QPalette::Window, Palette::background());
        view.setPalette(window);
        view.setAutoFillBackground(true);
        QVERIFY(showBoard(view, wednesday));
        DayColumn* past = view.columns()[1];
        QVERIFY(past->isPast());
        QWidget* veil = nullptr;
        // The veil is found as a direct child of the column that lets mouse events through; if
        // several match, the last one is kept.
        for (QWidget* child : past->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->testAttribute(Qt::WA_TransparentForMouseEvents)) veil = child;
        QVERIFY(veil && veil->isVisible());
        // It covers the whole column, so every pixel of the column is dimmed.
        QCOMPARE(veil->geometry(), past->rect());

        // Drawn as the column itself at 60 % over the page's background.
        const QRect area(past->mapTo(view.board(), QPoint()), past->size());
        // The same area is grabbed with and without the veil, and the veil is shown again so the
        // pointer check below sees the column as the user does.
        const QImage dimmed = view.board()->grab(area).toImage();
        veil->hide();
        const QImage plain = view.board()->grab(area).toImage();
        veil->show();
        const QColor background = Palette::background();
        int worst = 0;
        // Every third pixel in each direction is sampled, which keeps the loop short while still
        // covering the column.
        for (int y = 0; y < plain.height(); y += 3)
            for (int x = 0; x < plain.width(); x += 3) {
                const QColor c = plain.pixelColor(x, y), d = dimmed.pixelColor(x, y);
                // Each expected channel is 60 % column plus 40 % background: a plain red of 200
                // over a background red of 100 should read 160.
                const auto mix = [](int column, int back) { return 0.6 * column + 0.4 * back; };
                worst = std::max({worst, int(qAbs(d.red() - mix(c.red(), background.red()))),
                                  int(qAbs(d.green() - mix(c.green(), background.green()))),
                                  int(qAbs(d.blue() - mix(c.blue(), background.blue())))});
            }
        // Up to 2 units of difference per channel are allowed for rounding in the blend.
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        // Guards against a veil that draws nothing, which would pass the blend check only if
        // column and background matched.
        QVERIFY(plain != dimmed);

        // The pointer reaches the cards under it.
        TaskCard* card = past->cards().front();
        // childAt ignores widgets transparent to mouse events, so hitting the card or one of its
        // children shows that the veil does not take the pointer.
        QWidget* under = view.childAt(card->mapTo(&view, card->rect().center()));
        QVERIFY(under == card || card->isAncestorOf(under));
    }

    void planningDayHasNoTodayColumn() {
        // Sunday March 1 comes before the Monday column, so no column is today and none is past.
        const QDateTime sunday = day("2026-03-01");
        WeekView view;
        QVERIFY(showBoard(view, sunday));
        // Gives any scroll to today a chance to start, so the zero value below shows that none
        // did.
        QTest::qWait(50);
        QVERIFY(!view.spreadButton()->isVisible());
        for (DayColumn* column : view.columns()) {
            QVERIFY(!column->isToday());
            QVERIFY(!column->isPast());
            // The Unplanned column has no day and is skipped; each dated column reads "Free day".
            if (column->day()) QCOMPARE(column->emptyText(), QStringLiteral("Free day"));
        }
        QCOMPARE(view.board()->horizontalScrollBar()->value(), 0);
    }

    void cardTitlesTakeUpToThreeLinesAndElideTheThird() {
        const QDateTime wednesday = day("2026-03-04");
        // All four titles go into Unplanned with priority 5, and the checks below rely on them
        // appearing in the order added.
        add("Follow up: Call Annabel about the garden offer before the weekend, and ask her "
            "whether the shed comes with it");
        add("Follow up: Call Annabel about the garden offer");
        add("Follow up:\nCall");
        add("Tea");
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        const auto cards = view.columns()[0]->cards();
        QCOMPARE(cards.size(), size_t(4));
        for (TaskCard* card : cards) {
            ClampedText* title = card->title();
            // lines() wraps the title at the given width; at most three lines may come back.
            const QStringList lines = title->lines(title->width());
            QVERIFY(!lines.isEmpty() && lines.size() <= 3);
            // Every line drawn fits in the card: the card grows with its title.
            QVERIFY(title->height() >= title->heightForWidth(title->width()));
            QVERIFY(title->geometry().bottom() < card->height());
        }
        const QStringList longest = cards[0]->title()->lines(cards[0]->title()->width());
        QCOMPARE(longest.size(), 3);
        // U+2026 is the horizontal ellipsis, put at the end of the third line when the title runs
        // on.
        QVERIFY(longest.back().endsWith(QChar(0x2026)));
        QVERIFY(cards[0]->title()->isElided());
        // An explicit newline breaks the title even where the width would have fitted both words.
        QCOMPARE(cards[2]->title()->lines(cards[2]->title()->width()),
                 QStringList({"Follow up:", "Call"}));
        QCOMPARE(cards[3]->title()->lines(cards[3]->title()->width()), QStringList({"Tea"}));
        QVERIFY(!cards[3]->title()->isElided());
    }

    void verticalWheelOverAColumnScrollsOnlyThatColumn() {
        const QDateTime wednesday = day("2026-03-04");
        // Thirty tasks on Wednesday make today's column (index 3) taller than its list, so it
        // scrolls.
        for (int i = 0; i < 30; ++i)
            add(QStringLiteral("Task %1").arg(i), 5, wednesday);
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        QScrollBar* board = view.board()->horizontalScrollBar();
        // The board first scrolls sideways to centre today; its value is taken only after that has
        // happened.
        QVERIFY(test::waitUntil([&] { return board->value() > 0; }));
        const int boardAt = board->value();
        DayColumn* long_ = view.columns()[3];
        QScrollBar* cards = cardsBar(long_);
        QVERIFY(cards->maximum() > 0);

        // Down the long column and on past its end: the column scrolls, the board stays.
        TaskCard* first = long_->cards().front();
        // One notch down over the first card, which sits inside the column's list.
        turnWheel(first, QPoint(0, -120));
        QVERIFY(cards->value() > 0);
        // Up to 200 more notches, stopping once the list reaches its end.
        for (int i = 0; i < 200 && cards->value() < cards->maximum(); ++i)
            turnWheel(first, QPoint(0, -120));
        QCOMPARE(cards->value(), cards->maximum());
        // Five notches past the end must still stay with the column, not pass on to the board.
        for (int i = 0; i < 5; ++i)
            turnWheel(first, QPoint(0, -120));
        QCOMPARE(board->value(), boardAt);
        // A column too short to scroll keeps the wheel as well.
        DayColumn* empty = view.columns()[4];
        // Thursday (index 4) has no cards, so its list cannot scroll at all.
        QCOMPARE(cardsBar(empty)->maximum(), 0);
        turnWheel(empty->findChild<QScrollArea*>()->viewport(), QPoint(0, -120));
        QCOMPARE(board->value(), boardAt);
    }

    void boardMovesSidewaysWithSidewaysWheelsShiftOrOutsideTheLists_data() {
        // Each row gives where the wheel is turned, its angle, and whether Shift is held.
        QTest::addColumn<bool>("onHeader");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<bool>("shift");
        QTest::newRow("sideways over a list") << false << QPoint(-120, 0) << false;
        QTest::newRow("shift over a list") << false << QPoint(0, -120) << true;
        QTest::newRow("plain over a column header") << true << QPoint(0, -120) << false;
    }
    void boardMovesSidewaysWithSidewaysWheelsShiftOrOutsideTheLists() {
        QFETCH(bool, onHeader);
        QFETCH(QPoint, angle);
        QFETCH(bool, shift);
        // Starting on Sunday, the board has no today to centre and stays at 0, so any sideways
        // movement is caused by the wheel.
        const QDateTime sunday = day("2026-03-01"); // the board starts at its leading end
        // Thirty tasks on Monday make its list scrollable, so the check that it stays at 0 means
        // something.
        for (int i = 0; i < 30; ++i)
            add(QStringLiteral("Task %1").arg(i), 5, day("2026-03-02"));
        WeekView view;
        QVERIFY(showBoard(view, sunday));
        QScrollBar* board = view.board()->horizontalScrollBar();
        QCOMPARE(board->value(), 0);
        DayColumn* monday = view.columns()[1];
        // The header case sends the wheel to the column itself; the others send it to the first
        // card in the list.
        QWidget* target = onHeader ? static_cast<QWidget*>(monday) : monday->cards().front();
        if (onHeader) {
            // The header row, above the list of cards.
            const QPointF at(monday->width() / 2.0, 20);
            QWheelEvent wheel(at, monday->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(target, &wheel);
        } else {
            turnWheel(target, angle, shift ? Qt::ShiftModifier : Qt::NoModifier);
        }
        // Sideways angles, Shift with a vertical turn, and a plain turn over the header must all
        // move the board and leave Monday's list where it was.
        QVERIFY(board->value() > 0);
        QCOMPARE(cardsBar(monday)->value(), 0);
    }

    void planButtonsCarryTheirSymbolsInTheirTextColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void planButtonsCarryTheirSymbolsInTheirTextColours() {
        QFETCH(bool, dark);
        // Each row draws the buttons in one appearance first, then switches to the other.
        Palette::setDark(dark);
        WeekView view;
        const auto drawn = [](PlanButton* button) {
            // The icon is rendered at the buttons' own pixel size.
            return button->icon().pixmap(PlanButton::iconPixels).toImage();
        };
        QVERIFY(hasSymbol("arrow.triangle.2.circlepath"));
        QVERIFY(hasSymbol("square.stack.3d.down.right"));
        // A drawing that failed to load would leave an icon without a single drawn pixel.
        QVERIFY(pixelsNear(drawn(view.replanButton()), Palette::ink()) > 10);
        QVERIFY(pixelsNear(drawn(view.spreadButton()), Qt::white) > 10);
        Palette::setDark(!dark); // the symbols follow the appearance
        // Palette::ink() is read again after the switch, so the icon must have been redrawn in the
        // new appearance's colour.
        QVERIFY(pixelsNear(drawn(view.replanButton()), Palette::ink()) > 10);
        // Left in light so later tests start from the same appearance.
        Palette::setDark(false);
    }

    void spreadComesAndGoesScalingFromNinetyPercentWithAFade() {
        const QDateTime wednesday = day("2026-03-04");
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        PlanButton* spread = view.spreadButton();
        SpringValue* motion = spread->presenceMotion();
        // With no unplanned tasks, Spread starts hidden.
        QVERIFY(spread->isHidden());

        // One unplanned task appears, which brings Spread in on the next setState.
        add("u", 8);
        view.setState(state(wednesday), context());
        QVERIFY(spread->isVisible()); // laid out at once; only its drawing comes in
        // It takes its place in the layout at once, but its presence starts at 0 and grows on the
        // spring.
        QCOMPARE(spread->presence(), 0.0);
        // Six 16 ms frames in, presence must be clearly between its ends.
        stepSpring(motion, 96);
        const double middle = spread->presence();
        QVERIFY2(middle > 0.1 && middle < 0.9, qPrintable(QString::number(middle)));
        const QImage between = spread->grab().toImage();
        settleSpring(motion);
        QCOMPARE(spread->presence(), 1.0);
        // At rest it is drawn exactly as a Spread button that never moved.
        WeekView still;
        still.resize(1000, 700);
        still.setState(state(wednesday), context());
        still.show();
        QVERIFY(QTest::qWaitForWindowExposed(&still));
        QCOMPARE(still.spreadButton()->presence(), 1.0);
        QVERIFY(!still.spreadButton()->isMoving());
        const QImage after = spread->grab().toImage();
        QCOMPARE(after, still.spreadButton()->grab().toImage());
        QVERIFY(between != after);

        // Going: it takes no input at once and hides once it has faded.
        context().tasks().front()->move(wednesday, wednesday);
        view.setState(state(wednesday), context());
        QVERIFY(spread->isVisible());
        // While leaving it is still visible but lets the pointer through.
        QVERIFY(spread->testAttribute(Qt::WA_TransparentForMouseEvents));
        stepSpring(motion, 96);
        const double going = spread->presence();
        QVERIFY(going > 0 && going < 1);
        // Tasks back in Unplanned mid-way: it turns round from where it is.
        add("v", 3);
        view.setState(state(wednesday), context());
        // At the moment of reversal the presence has not jumped; it turns round from its current
        // value.
        QCOMPARE(spread->presence(), going);
        QVERIFY(!spread->testAttribute(Qt::WA_TransparentForMouseEvents));
        settleSpring(motion);
        QCOMPARE(spread->presence(), 1.0);
        // The last task in the store's list is planned for today, and once the spring settles
        // Spread is hidden with presence 0.
        context().tasks().back()->move(wednesday, wednesday);
        view.setState(state(wednesday), context());
        settleSpring(motion);
        QVERIFY(spread->isHidden());
        QCOMPARE(spread->presence(), 0.0);
    }

    void spreadMovesNothingOffScreen() {
        const QDateTime wednesday = day("2026-03-04");
        add("u", 8);
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        PlanButton* spread = view.spreadButton();
        context().tasks().front()->move(wednesday, wednesday);
        view.setState(state(wednesday), context());
        // Spread is on its way out when the view is hidden.
        QVERIFY(spread->isMoving());
        // Hiding finishes the motion: Spread is already hidden and no longer moving.
        view.hide(); // hidden mid-way: it is where it was going, and its clock stops
        QVERIFY(!spread->isMoving());
        QVERIFY(spread->isHidden());
        add("v", 3);
        // While hidden, Spread appears at full presence at once, with no motion started.
        view.setState(state(wednesday), context()); // and a change while hidden moves nothing
        QVERIFY(!spread->isMoving());
        QCOMPARE(spread->presence(), 1.0);
        QVERIFY(!spread->isHidden());
    }

    void columnCountsRollFromTheCountBefore() {
        const QDateTime wednesday = day("2026-03-04");
        auto a = add("a", 5, wednesday), b = add("b", 5, wednesday);
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        // Two open tasks on Wednesday read "0/2", and the first show does not roll.
        QCOMPARE(view.columns()[3]->countText(), QStringLiteral("0/2"));
        QVERIFY(!view.columns()[3]->countLabel()->isRolling());

        a->toggle(wednesday.addSecs(3600));
        view.setState(state(wednesday), context());
        DayColumn* today = view.columns()[3];
        RollingLabel* count = today->countLabel();
        // The text is updated at once; only its drawing rolls.
        QCOMPARE(today->countText(), QStringLiteral("1/2")); // the count itself never waits
        QVERIFY(count->isRolling());
        auto* roll = count->findChild<QVariantAnimation*>();
        // 150 ms is taken as mid-roll: progress must be strictly between 0 and 1, so the roll
        // lasts longer than that.
        roll->setCurrentTime(150);
        QVERIFY(count->rollProgress() > 0 && count->rollProgress() < 1);
        const QImage between = count->grab().toImage();

        // Another change mid-roll rolls on from the count that was arriving.
        b->toggle(wednesday.addSecs(3700));
        view.setState(state(wednesday), context());
        // The label is looked up again after setState, since the column may have been made anew.
        count = view.columns()[3]->countLabel();
        QCOMPARE(count->text(), QStringLiteral("2/2"));
        // Only the part that changes rolls: between "1/2" and "2/2" the incoming part is "2".
        QCOMPARE(rollingParts(QStringLiteral("1/2"), count->text()).incoming, QStringLiteral("2"));
        QVERIFY(count->isRolling());
        roll = count->findChild<QVariantAnimation*>();
        // Running the roll to its end makes the label draw at rest.
        roll->setCurrentTime(roll->duration());
        QVERIFY(!count->isRolling());
        const QImage after = count->grab().toImage();
        QVERIFY(after != between);

        // At rest it is drawn as the count of a board that never changed.
        WeekView still;
        still.resize(1000, 700);
        still.setState(state(wednesday), context());
        still.show();
        QVERIFY(QTest::qWaitForWindowExposed(&still));
        // A board made after both changes shows the same count at rest.
        QCOMPARE(after, still.columns()[3]->countLabel()->grab().toImage());

        // Off screen nothing rolls.
        view.hide();
        // Unchecking a while hidden: the text changes to "1/2" but nothing rolls.
        a->toggle(wednesday.addSecs(3800));
        view.setState(state(wednesday), context());
        QCOMPARE(view.columns()[3]->countText(), QStringLiteral("1/2"));
        QVERIFY(!view.columns()[3]->countLabel()->isRolling());
    }

    void aCardLiftsUnderThePointerOnASpring() {
        const QDateTime wednesday = day("2026-03-04");
        add("a", 5, wednesday);
        add("b", 5, wednesday);
        // Two boards with the same state: one is hovered, the other is set by hand to compare
        // drawings.
        WeekView view, still;
        for (WeekView* v : {&view, &still}) {
            v->resize(1000, 700);
            v->setState(state(wednesday), context());
            v->show();
            QVERIFY(QTest::qWaitForWindowExposed(v));
        }
        DayColumn* column = view.columns()[3];
        TaskCard* card = column->cards().front();
        const auto drawn = [](DayColumn* c) { return c->grab().toImage(); };
        const QImage resting = drawn(column);
        // Both columns start drawn alike, so any later difference comes from hover.
        QCOMPARE(resting, drawn(still.columns()[3]));

        // A point just inside the card's top-left corner, given as both local and scene position.
        const QPointF at(5, 5);
        QEnterEvent enter(at, at, card->mapToGlobal(at));
        QApplication::sendEvent(card, &enter);
        // The hovering state switches at once; only its look follows the spring.
        QVERIFY(card->isHovering()); // the state at once, the look on the spring
        QVERIFY(card->hoverMotion()->isMoving());
        // 40 ms (three frames, 48 ms) is taken as mid-way.
        stepSpring(card->hoverMotion(), 40);
        const double middle = card->hoverAmount();
        QVERIFY2(middle > 0.05 && middle < 0.95, qPrintable(QString::number(middle)));
        const QImage between = drawn(column);
        settleSpring(card->hoverMotion());
        QCOMPARE(card->hoverAmount(), 1.0);
        const QImage lifted = drawn(column);
        QVERIFY(between != lifted && between != resting);
        // Lifted, it is drawn as a card lifted at once; its shadow reaches below it.
        still.columns()[3]->cards().front()->hoverMotion()->jumpTo(1);
        QCOMPARE(lifted, drawn(still.columns()[3]));
        // The card's geometry is relative to its parent in the list; mapping that parent's origin
        // into the column gives the card's rectangle in column coordinates.
        const QRect below =
            card->geometry().translated(card->parentWidget()->mapTo(column, QPoint()));
        // A 1×6 strip starting 2 px below the card's bottom edge, at its horizontal centre, where
        // only a shadow could draw.
        const QImage underneath =
            lifted.copy(below.left() + below.width() / 2, below.bottom() + 2, 1, 6);
        QVERIFY(underneath !=
                resting.copy(below.left() + below.width() / 2, below.bottom() + 2, 1, 6));

        // Leaving mid-way turns back from where it is, and ends exactly at rest.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(card, &leave);
        // Two frames (32 ms) of falling back, leaving the amount between 0 and 1.
        stepSpring(card->hoverMotion(), 30);
        QVERIFY(card->hoverAmount() < 1 && card->hoverAmount() > 0);
        QApplication::sendEvent(card, &enter);
        // Entering again mid-fall does not jump; the amount is where the leave left it.
        const double turned = card->hoverAmount();
        QVERIFY(turned > 0 && turned < 1);
        QApplication::sendEvent(card, &leave);
        settleSpring(card->hoverMotion());
        QCOMPARE(card->hoverAmount(), 0.0);
        // Settled at 0, the column is drawn exactly as before any hover.
        QCOMPARE(drawn(column), resting);
    }

    void aColumnsDropOutlineSpringsWhileADragHovers() {
        const QDateTime wednesday = day("2026-03-04");
        auto a = add("a");
        WeekView view, still;
        for (WeekView* v : {&view, &still}) {
            // 1600 px wide, so every column is in view and grabs show real pixels.
            v->resize(1600, 700);
            v->setState(state(wednesday), context());
            v->show();
            QVERIFY(QTest::qWaitForWindowExposed(v));
        }
        // Index 3 is today (already drawn with a faint outline), 5 is Friday.
        for (const int index : {3, 5}) { // today's column (its faint outline) and a later day
            DayColumn* column = view.columns()[size_t(index)];
            const QImage resting = column->grab().toImage();
            QMimeData mime;
            // The drag carries the task's drag text, as a real drag from a card would.
            mime.setText(dragText(*a));
            const QPoint at = column->rect().center();
            QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(column, &enter);
            // Entering the drag targets the column at once; the outline follows on its spring.
            QVERIFY(column->isTargeted());
            stepSpring(column->outlineMotion(), 40);
            const double middle = column->outlineAmount();
            QVERIFY2(middle > 0.05 && middle < 0.95, qPrintable(QString::number(middle)));
            const QImage between = column->grab().toImage();
            settleSpring(column->outlineMotion());
            const QImage outlined = column->grab().toImage();
            QVERIFY(between != outlined && between != resting);
            DayColumn* other = still.columns()[size_t(index)];
            // The other board's column is set fully outlined with no motion, for comparison.
            other->outlineMotion()->jumpTo(1);
            QCOMPARE(outlined, other->grab().toImage());

            QDragLeaveEvent leave;
            // Leaving untargets at once, and the settled outline goes back to the resting drawing.
            QApplication::sendEvent(column, &leave);
            QVERIFY(!column->isTargeted());
            settleSpring(column->outlineMotion());
            QCOMPARE(column->grab().toImage(), resting);
        }
    }

    void spreadCardsFlyToTheirNewPlaces() {
        const QDateTime wednesday = day("2026-03-04");
        const QDateTime now = wednesday.addSecs(3600);
        // Three unplanned tasks with priorities 9, 5 and 1, all starting in the Unplanned column.
        auto a = add("a", 9), b = add("b", 5);
        add("c", 1);
        WeekView view;
        view.resize(1600, 700); // every column in view
        view.setState(state(wednesday), context());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        CardFlights* flights = view.flights();
        // A card's rectangle in the board's content widget; an empty rectangle if no card shows
        // the task.
        const auto placeOf = [&](const TaskPtr& task) -> QRectF {
            TaskCard* card = cardOf(view, task);
            return card ? QRectF(card->mapTo(view.board()->widget(), QPoint()), card->size())
                        : QRectF();
        };
        const QRectF aBefore = placeOf(a);

        // Spreads every unplanned task over the work days left from now, changing the store only.
        spread(unplannedTasks(context().tasks()), remainingWorkDays(now, 1), context().tasks());
        // The tasks are planned in the store before the board learns of it through setState.
        QVERIFY(a->day()); // the store first; the board follows
        view.setState(state(wednesday), context());
        QVERIFY(flights->isFlying());
        const QRectF aAfter = placeOf(a);
        // Column 0 is leftmost, so a's card in a day column lies to its right.
        QVERIFY(aAfter.x() > aBefore.x());
        // The flight starts at the rectangle where the card was drawn before the change.
        QCOMPARE(*flights->drawnAt(a.get()), aBefore); // it starts where it was drawn
        // At 150 ms the flight is part way, its drawn x strictly between the old and new places.
        flights->animation()->setCurrentTime(150);
        const QRectF middle = *flights->drawnAt(a.get());
        QVERIFY2(middle.x() > aBefore.x() && middle.x() < aAfter.x(),
                 qPrintable(QString::number(middle.x())));

        // Moved again mid-flight: it goes on from where it is drawn to its newer place.
        a->move(day("2026-03-07"), now);
        view.setState(state(wednesday), context());
        // The new flight starts from where a was drawn mid-way, not from its old card.
        QCOMPARE(*flights->drawnAt(a.get()), middle);
        QVERIFY(flights->drawnAt(b.get())); // the others keep flying
        // Running the animation to its end ends every flight.
        flights->animation()->setCurrentTime(flights->animation()->duration());
        QVERIFY(!flights->isFlying());
        // At rest it stays over the board, out of the way of the pointer and of assistive tools.
        QVERIFY(flights->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(isHiddenFromAccessibility(flights));

        // At rest the board is exactly the board that never moved.
        WeekView still;
        still.resize(1600, 700);
        still.setState(state(wednesday), context());
        still.show();
        QVERIFY(QTest::qWaitForWindowExposed(&still));
        QVERIFY(!still.flights()->isFlying());
        // After the flights, every real card is shown again.
        for (DayColumn* column : view.columns())
            for (TaskCard* card : column->cards())
                QVERIFY(card->isVisible());
        // Counts changed too, so their rolls are ended before the pixels are compared.
        endCountRolls(view);
        QCOMPARE(view.board()->grab().toImage(), still.board()->grab().toImage());
    }

    void aChangedColumnKeepsTheCardsOfTasksDrawnAsBefore() {
        const QDateTime wednesday = day("2026-03-04");
        auto a = add("a", 9, wednesday), b = add("b", 5, wednesday), c = add("c", 1, wednesday);
        // Sixty more tasks on Wednesday, priorities 1 to 10 in turn, give the column more cards
        // than it makes at first.
        for (int i = 0; i < 60; ++i)
            add(QString::number(i), 1 + i % 10, wednesday);
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        // QPointer becomes null if the card is deleted, showing which cards were kept and which
        // were made again.
        QPointer<TaskCard> aCard = cardOf(view, a), bCard = cardOf(view, b),
                           cCard = cardOf(view, c);
        for (int round = 0; round < 3; ++round) {
            // c swings between priority 1 and 10 (1 → 10 → 1 → 10), so it moves each round while a
            // and b keep their look.
            c->setPriority(c->priority() == 1 ? 10 : 1); // c changes; a and b are drawn as before
            view.setState(state(wednesday), context());
            // The replaced column lays out what it has left, then goes.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // After the deletions, a's and b's old cards are still alive and on the board.
            QVERIFY(aCard && bCard);
            QCOMPARE(cardOf(view, a), aCard.data());
            QCOMPARE(cardOf(view, b), bCard.data());
            // c's old card has been deleted, so it is fetched again for the next round.
            QVERIFY(!cCard); // made again with its new priority
            cCard = cardOf(view, c);
        }
        // Any flights are ended so every card is drawn in its place.
        view.flights()->finish();
        QVERIFY(aCard->isVisible() && bCard->isVisible() && cCard->isVisible());

        // At rest the board is exactly the board made afresh.
        WeekView fresh;
        QVERIFY(showBoard(fresh, wednesday));
        endCountRolls(view);
        QCOMPARE(view.board()->grab().toImage(), fresh.board()->grab().toImage());
    }

    void cardsStayWhereTheyWereDroppedAndNothingFliesOffScreen() {
        const QDateTime wednesday = day("2026-03-04");
        auto a = add("a", 9), b = add("b", 5);
        WeekView view;
        view.resize(1600, 700);
        view.setState(state(wednesday), context());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Dropping onto Friday (index 5) moves a there through the column itself.
        QVERIFY(view.columns()[5]->acceptDrop({dragText(*a)}));
        view.setState(state(wednesday), context());
        // A card moved by a drop gets no flight; it is drawn where it landed.
        QVERIFY(!view.flights()->drawnAt(a.get())); // placed by hand, where it was dropped

        // Moving b by the model, not by a drop, does start a flight.
        b->move(day("2026-03-06"), wednesday);
        view.setState(state(wednesday), context());
        QVERIFY(view.flights()->isFlying());
        // Hiding the view mid-flight ends every flight and shows each card in its place at once.
        view.hide(); // hidden mid-flight: every card is in its place at once
        QVERIFY(!view.flights()->isFlying());
        // The last card in Friday's column, which was flying, is shown again.
        QVERIFY(!view.columns()[5]->cards().back()->isHidden());
        a->move(std::nullopt, wednesday);
        view.setState(state(wednesday), context());
        // A change made while hidden starts no flight.
        QVERIFY(!view.flights()->isFlying());
    }

    void sheetOverTheBoardClearsACardsHover() {
        const QDateTime wednesday = day("2026-03-04");
        add("a", 5, wednesday);
        QWidget window;
        window.resize(1000, 700);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The board fills the window; the sheet host is a child of the same window, outside the
        // layout.
        auto* view = new WeekView(&window);
        layout->addWidget(view);
        auto* host = new SheetHost(&window);
        view->setState(state(wednesday), context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TaskCard* card = view->columns()[3]->cards().front();
        const QPointF at(5, 5);
        QEnterEvent enter(at, at, card->mapToGlobal(at));
        // The pointer is put over the card, which takes the hover state.
        QApplication::sendEvent(card, &enter);
        QVERIFY(card->isHovering());

        // Opening the editor puts a sheet on the host and clears the card's hover.
        view->edit(card->task()); // the editor comes up over the card
        QVERIFY(host->top());
        QVERIFY(!card->isHovering());
        // Dismissing the sheet does not bring the hover back by itself; only a new Enter does.
        host->dismiss(host->top());
        QVERIFY(!card->isHovering());
        QApplication::sendEvent(card, &enter); // the pointer comes back over it
        QVERIFY(card->isHovering());
    }

    // Each way a column's cards change makes the column again; it keeps its place in its list,
    // also past the cards a long column makes at first.
    void aColumnKeepsItsScrollPlaceWhenItsCardsChange_data() {
        // Every change is tried on Wednesday (index 3); quick-add is also tried on Unplanned
        // (index 0).
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("index");
        for (const char* change : {"check", "uncheck", "drag out", "drop in", "quick-add", "edit",
                                   "another connection toggles"})
            QTest::newRow(change) << QString::fromLatin1(change) << 3;
        QTest::newRow("quick-add into Unplanned") << QStringLiteral("quick-add") << 0;
    }
    void aColumnKeepsItsScrollPlaceWhenItsCardsChange() {
        QFETCH(QString, change);
        QFETCH(int, index);
        const QDateTime wednesday = day("2026-03-04");
        // The Unplanned row adds its tasks with no day; the others put them on Wednesday.
        const std::optional<QDateTime> on =
            index == 0 ? std::nullopt : std::optional<QDateTime>(wednesday);
        // Eighty tasks, named with two-digit numbers "Task 00" to "Task 79", make a list far
        // longer than the view.
        for (int i = 0; i < 80; ++i)
            add(QStringLiteral("Task %1").arg(i, 2, 10, QLatin1Char('0')), 5, on);
        // A Thursday task that the "drop in" row moves into this column.
        auto elsewhere = add("Thursday", 5, day("2026-03-05"));
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        DayColumn* column = view.columns()[size_t(index)];
        // The maximum is read before scrollCards runs, so the place is three quarters of the list
        // as first made.
        scrollCards(column, 3 * cardsBar(column)->maximum() / 4);
        const int place = cardsBar(column)->value();
        QVERIFY(place > 0);
        // The card nearest the middle of the view is the one each change acts on.
        TaskCard* card = cardInView(column);
        const TaskPtr task = card->task();

        if (change == "check") {
            card->checkTapped();
        } else if (change == "uncheck") {
            // Checked through the model first, so the uncheck below reopens it.
            task->toggle(wednesday);
            view.setState(state(wednesday), context());
            column = view.columns()[size_t(index)];
            settle();
            // The place must survive the check before the uncheck is tried.
            QCOMPARE(cardsBar(column)->value(), place);
            // The card is looked up again, since the column was made anew.
            cardOf(view, task)->checkTapped();
        } else if (change == "drag out") {
            QVERIFY(view.columns()[5]->acceptDrop({dragText(*task)}));
        } else if (change == "drop in") {
            QVERIFY(column->acceptDrop({dragText(*elsewhere)}));
        } else if (change == "quick-add") {
            // Priority 9 puts the new card above those in view, which would push them down if the
            // place were not kept.
            add("New", 9, on); // at the top of the column, above the cards in view
        } else if (change == "edit") {
            task->setPriority(1);
        } else {
            // The context is saved so the other connection works on the same stored tasks.
            context().save();
            ToggleTaskIntent toggle;
            toggle.taskID.value = task->id().toString(QUuid::WithoutBraces);
            // The intent runs on its own connection to the store's file, one hour into Wednesday.
            toggle.perform(store.path(), wednesday.addSecs(3600));
            // The store's watch brings the other connection's commit in.
            QVERIFY(test::waitUntil([&] { return task->isDone(); }));
        }
        view.setState(state(wednesday), context());
        DayColumn* now = view.columns()[size_t(index)];
        // Each change makes the column anew, and its list must start at the old place.
        QVERIFY(now != column); // made again
        QCOMPARE(cardsBar(now)->value(), place);
        // The place must also hold once the replaced column has laid out and gone.
        settle();
        QCOMPARE(cardsBar(now)->value(), place);
    }

    void aShrunkColumnStaysAsNearItsPlaceAsItCanUntilScrolled() {
        const QDateTime wednesday = day("2026-03-04");
        TaskList tasks;
        for (int i = 0; i < 30; ++i)
            tasks.push_back(add(QStringLiteral("Task %1").arg(i), 5, wednesday));
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        QScrollBar* bar = cardsBar(view.columns()[3]);
        // 1 << 20 is far past any end, so the list stops at its maximum.
        scrollCards(view.columns()[3], 1 << 20);
        const int end = bar->value();
        QVERIFY(end > 0 && end == bar->maximum());

        // Ten cards go: the column shows its new end.
        for (int i = 0; i < 10; ++i)
            tasks[size_t(i)]->move(day("2026-03-06"), wednesday);
        view.setState(state(wednesday), context());
        settle();
        bar = cardsBar(view.columns()[3]);
        QVERIFY(bar->maximum() < end);
        // The list shows its new, smaller end.
        QCOMPARE(bar->value(), bar->maximum());
        // Five come back before the user scrolls: on towards the place it had.
        for (int i = 0; i < 5; ++i)
            tasks[size_t(i)]->move(wednesday, wednesday);
        view.setState(state(wednesday), context());
        settle();
        bar = cardsBar(view.columns()[3]);
        QCOMPARE(bar->value(), bar->maximum());
        // Once the user has scrolled, the column keeps that place.
        turnWheel(view.columns()[3]->cards().back(), QPoint(0, 120));
        const int scrolled = bar->value();
        QVERIFY(scrolled < bar->maximum());
        for (int i = 5; i < 10; ++i)
            tasks[size_t(i)]->move(wednesday, wednesday);
        view.setState(state(wednesday), context());
        settle();
        // After that the list stays where the user left it, even as tasks come back.
        QCOMPARE(cardsBar(view.columns()[3])->value(), scrolled);
    }

    void cardsFlyBetweenTheirPlacesInAScrolledColumn() {
        const QDateTime wednesday = day("2026-03-04");
        // Priority 10 − i/4 gives four cards each of 10 down to 1: i = 0..3 are 10, i = 36..39 are
        // 1.
        for (int i = 0; i < 40; ++i) // ten priorities, four cards each
            add(QStringLiteral("Task %1").arg(i), 10 - i / 4, wednesday);
        WeekView view;
        QVERIFY(showBoard(view, wednesday));
        DayColumn* column = view.columns()[3];
        // Half way down, so the card that moves is in a scrolled list.
        scrollCards(column, cardsBar(column)->maximum() / 2);
        const int place = cardsBar(column)->value();
        QWidget* board = view.board()->widget();
        const auto placeOf = [&](TaskCard* card) {
            return QRectF(card->mapTo(board, QPoint()), card->size());
        };
        // The last card of its priority, in view, goes one priority up: three places up, after
        // the cards listed before it, still in view.
        const auto cards = column->cards();
        size_t at =
            size_t(std::find(cards.begin(), cards.end(), cardInView(column)) - cards.begin());
        // Moves on to the last card of its group of four: index 17 (17 % 4 = 1) becomes 19.
        at += 3 - at % 4;
        const TaskPtr task = cards[at]->task();
        const QRectF before = placeOf(cards[at]);
        // Raised one priority, it goes to the end of the group above, which puts it where the
        // first card of its own group was: index at − 3, 16 in the example.
        const QRectF target = placeOf(cards[at - 3]);
        task->setPriority(task->priority() + 1);
        view.setState(state(wednesday), context());
        // The list keeps its place through the move.
        QCOMPARE(cardsBar(view.columns()[3])->value(), place);
        TaskCard* moved = cardOf(view, task);
        QCOMPARE(placeOf(moved), target); // where the board lays it out, in view
        CardFlights* flights = view.flights();
        QVERIFY(flights->drawnAt(task.get()));
        // The flight starts at the card's old rectangle, even in a scrolled list.
        QCOMPARE(*flights->drawnAt(task.get()), before); // from where it was drawn
        flights->animation()->setCurrentTime(150);
        // The animation's current value is the flight's progress t at 150 ms.
        const qreal t = flights->animation()->currentValue().toReal();
        const QRectF middle = *flights->drawnAt(task.get());
        // The drawn y is the straight line between the old and new places at t, within 0.01 px.
        QVERIFY(qAbs(middle.y() - (before.y() + (target.y() - before.y()) * t)) < 0.01);
        flights->animation()->setCurrentTime(flights->animation()->duration());
        QVERIFY(!flights->isFlying());
        QVERIFY(moved->isVisible());
    }

    void droppingOnAColumnMovesTheTask() {
        const QDateTime wednesday = day("2026-03-04");
        auto a = add("a");
        WeekView view;
        view.resize(1600, 700);
        view.setState(state(wednesday), context());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        DayColumn* friday = view.columns()[5];
        // Friday (index 5) is March 6, so the drop plans the task on that day.
        QVERIFY(friday->acceptDrop({dragText(*a)}));
        QCOMPARE(a->day(), std::optional<QDateTime>(day("2026-03-06")));
        // At 1600 px columns share the width beyond 152 px: (1600 − 152) / 7 ≈ 206.86.
        QCOMPARE(view.columnWidth(), (1600.0 - 152) / 7);
    }
};

QUILLET_TEST_MAIN(WeekBoardTest)
#include "test_week_board.moc"
