// The week board: its measures and texts, the drop rule, checking cards, and the page built
// from a real store.
#include "look/page_header.h"
#include "model/calendar.h"
#include "model/settings.h"
#include "model/week_rules.h"
#include "store_fixture.h"
#include "test_support.h"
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

using namespace quillet;

namespace {
QDateTime day(const char* date) {
    return QDate::fromString(date, Qt::ISODate).startOfDay();
}
} // namespace

class WeekBoardTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    ModelContext& context() { return store.context(); }

    TaskPtr add(const QString& title, qint64 priority = 5,
                std::optional<QDateTime> on = std::nullopt) {
        auto task = std::make_shared<TodoTask>(title, priority, on);
        context().insert(task);
        return task;
    }
    ShellState state(const QDateTime& today) {
        ShellState s;
        s.tasks = context().tasks();
        s.today = today;
        return s;
    }

private slots:
    void init() {
        store.open();
        Settings::shared().remove(QStringLiteral("resetWeekday"));
    }
    void cleanup() { store.close(); }

    void columnWidthFillsWideBoardsAndScrollsNarrowOnes_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("column");
        QTest::newRow("default window") << 900.0 << 196.0;
        QTest::newRow("exactly full") << 1524.0 << 196.0;
        QTest::newRow("wide") << 1600.0 << (1600.0 - 152) / 7;
    }
    void columnWidthFillsWideBoardsAndScrollsNarrowOnes() {
        QFETCH(qreal, width);
        QFETCH(qreal, column);
        QCOMPARE(boardColumnWidth(width), column);
    }

    void rangeTextRunsFromTheWeekStartToItsSixthWorkDay() {
        QCOMPARE(boardRangeText(weekInterval(day("2026-03-04"), 1)),
                 QStringLiteral("March 1 \u2013 March 7"));
        // Across a change to summer time the last day is still the seventh.
        QCOMPARE(boardRangeText(weekInterval(day("2026-03-30"), 1)),
                 QStringLiteral("March 29 \u2013 April 4"));
        // The locale orders and punctuates the day and month.
        const QLocale english;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = boardRangeText(weekInterval(day("2026-03-04"), 1));
        QLocale::setDefault(english);
        QCOMPARE(german, QStringLiteral("1. März \u2013 7. März"));
    }

    void countsAndEmptyTexts() {
        const QDateTime today = day("2026-03-04");
        auto a = add("a", 5, today), b = add("b", 5, today), c = add("c", 5, today),
             d = add("d", 5, today);
        a->toggle(today);
        QCOMPARE(columnCountText(today, {a, b, c, d}), QStringLiteral("1/4"));
        QCOMPARE(columnCountText(std::nullopt, {b, c, d}), QStringLiteral("3"));
        QCOMPARE(columnCountText(today, {}), QString());
        QCOMPARE(emptyColumnText(std::nullopt, today), QStringLiteral("Everything's planned"));
        QCOMPARE(emptyColumnText(day("2026-03-03"), today), QStringLiteral("Nothing planned"));
        QCOMPARE(emptyColumnText(today, today), QStringLiteral("Free day"));
        QCOMPARE(emptyColumnText(day("2026-03-05"), today), QStringLiteral("Free day"));
    }

    void dropMovesOnlyTasksNamedExactly() {
        const QDateTime thursday = day("2026-03-05");
        const QDateTime now = day("2026-03-04").addSecs(3600);
        auto a = add("a"), b = add("b"), c = add("c");
        const TaskList all = context().tasks();
        QCOMPARE(dragText(*a).size(), 36);
        QCOMPARE(dragText(*a), dragText(*a).toUpper());

        QVERIFY(!dropOnColumn({QStringLiteral("not an id")}, all, thursday, now));
        QVERIFY(!dropOnColumn({dragText(*a).toLower()}, all, thursday, now));
        QVERIFY(!a->day());

        // Several ids move in the store's order, whatever order they came in.
        QVERIFY(
            dropOnColumn({dragText(*c), dragText(*a), QStringLiteral("x")}, all, thursday, now));
        QCOMPARE(a->day(), std::optional<QDateTime>(thursday));
        QCOMPARE(c->day(), std::optional<QDateTime>(thursday));
        QVERIFY(!b->day());
        QCOMPARE(tasksNamedBy({dragText(*c), dragText(*a)}, all), TaskList({a, c}));
    }

    void dropOnItsOwnColumnStillMoves() {
        const QDateTime now = day("2026-03-04").addSecs(3600);
        auto a = add("a");
        const auto listed = a->listedAt();
        QVERIFY(dropOnColumn({dragText(*a)}, context().tasks(), std::nullopt, now));
        QCOMPARE(a->listedAt(), now); // newest in its priority group
        QVERIFY(listed != a->listedAt());
    }

    void doneCardKeepsItsCompletionWhenMoved() {
        const QDateTime today = day("2026-03-04");
        auto a = add("a", 5, today);
        a->toggle(today.addSecs(60));
        const auto done = a->completedAt();
        QVERIFY(dropOnColumn({dragText(*a)}, context().tasks(), day("2026-03-06"), today));
        QCOMPARE(a->completedAt(), done);
    }

    void checkingAnUnplannedCardPlansItTodayDoneAndDings() {
        auto a = add("a");
        int dings = 0;
        TaskCard::Actions actions;
        actions.ding = [&] { ++dings; };
        TaskCard card(a, actions);
        card.checkTapped();
        QVERIFY(a->isDone());
        QCOMPARE(a->day(), std::optional<QDateTime>(startOfDay(QDateTime::currentDateTime())));
        QCOMPARE(dings, 1);
        card.checkTapped(); // reopening plays nothing
        QCOMPARE(dings, 1);
    }

    void boardShowsTheWeekWithTodaysColumn() {
        const QDateTime wednesday = day("2026-03-04");
        add("u1", 8), add("u2", 5), add("u3", 3);
        add("past", 5, day("2026-03-02"))->toggle(day("2026-03-02"));
        add("today", 5, wednesday);
        WeekView view;
        view.resize(1000, 700);
        view.setState(state(wednesday), context());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QCOMPARE(view.header()->title(), QStringLiteral("This week"));
        QCOMPARE(view.header()->subtitle(), QStringLiteral("March 1 \u2013 March 7"));
        QVERIFY(view.spreadButton()->isVisible());
        QVERIFY(view.replanButton()->toolTip().startsWith("Re-plan the rest of the week ("));
        const auto columns = view.columns();
        QCOMPARE(columns.size(), size_t(7));
        QVERIFY(!columns[0]->day());
        QCOMPARE(columns[0]->countText(), QStringLiteral("3"));
        QCOMPARE(columns[1]->day(), std::optional<QDateTime>(day("2026-03-02")));
        QCOMPARE(columns[1]->countText(), QStringLiteral("1/1"));
        QVERIFY(columns[1]->isPast());
        QCOMPARE(columns[2]->emptyText(), QStringLiteral("Nothing planned"));
        QVERIFY(columns[3]->isToday());
        QCOMPARE(columns[4]->emptyText(), QStringLiteral("Free day"));
        QCOMPARE(columns[0]->width(), 196);
        // Today's column is scrolled into the middle of the board.
        QVERIFY(test::waitUntil([&] { return view.board()->horizontalScrollBar()->value() > 0; }));
        const int centre = columns[3]->x() + columns[3]->width() / 2 -
                           view.board()->horizontalScrollBar()->value();
        QVERIFY(qAbs(centre - view.board()->viewport()->width() / 2) <= 2);
    }

    void planningDayHasNoTodayColumn() {
        const QDateTime sunday = day("2026-03-01");
        WeekView view;
        view.resize(1000, 700);
        view.setState(state(sunday), context());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(50);
        QVERIFY(!view.spreadButton()->isVisible());
        for (DayColumn* column : view.columns()) {
            QVERIFY(!column->isToday());
            QVERIFY(!column->isPast());
            if (column->day()) QCOMPARE(column->emptyText(), QStringLiteral("Free day"));
        }
        QCOMPARE(view.board()->horizontalScrollBar()->value(), 0);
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
        QVERIFY(friday->acceptDrop({dragText(*a)}));
        QCOMPARE(a->day(), std::optional<QDateTime>(day("2026-03-06")));
        QCOMPARE(view.columnWidth(), (1600.0 - 152) / 7);
    }
};

QUILLET_TEST_MAIN(WeekBoardTest)
#include "test_week_board.moc"
