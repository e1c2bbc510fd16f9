// The Overview page built on a real store: the completion card and the statistics grid, the
// week switcher's titles and bounds, and the by-day chart's bars, read from the widgets.
#include "look/page_header.h"
#include "look/palette.h"
#include "model/calendar.h"
#include "model/planning.h"
#include "store_fixture.h"
#include "test_support.h"
#include "views/insight/by_day_chart.h"
#include "views/insight/chevron_button.h"
#include "views/insight/completion_card.h"
#include "views/insight/overview_view.h"
#include "views/insight/ring.h"
#include "views/insight/stat.h"
#include "views/insight/week_switcher.h"
#include <QChartView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>

using namespace quillet;

namespace {

// A Wednesday. With the default planning day (Sunday) this week runs Mar 10 – Mar 16, and its
// Monday is the 11th; last week's Monday the 4th.
const QDate wednesday(2024, 3, 13);
// The text the statistics show when there is no figure to give.
const QString enDash = QStringLiteral("\u2013");

// Done sets a completion time, dropped sets a dropped time, and open sets neither.
enum class Status { open, done, dropped };

// One task to seed: its day as days from today, priority, status and whether it is a follow-up.
struct Seed {
    // Offset in days from today, for example -2 for this week's Monday.
    int day = 0;
    int priority = 5;
    Status status = Status::open;
    bool followUp = false;
};
using Seeds = QList<Seed>;

// Today is Wednesday the 13th, so -2 is Monday the 11th and -9 is Monday the 4th.
constexpr int thisMonday = -2;
constexpr int lastMonday = -9;

// Count identical seeds that are all done on the same day.
Seeds finished(int count, int day, int priority = 5) {
    return Seeds(count, Seed{day, priority, Status::done});
}
Seeds opened(int count, int day) {
    return Seeds(count, Seed{day, 5, Status::open});
}

} // namespace

// Registers Seeds with Qt's meta-type system, which is needed to use it as a QTest data column.
Q_DECLARE_METATYPE(Seeds)

class OverviewTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    // Both values are reset in init, because some tests change them: 1 is the default planning day
    // (Sunday), and a later test uses 4 for Wednesday.
    QDateTime today = wednesday.startOfDay();
    int weekStart = 1; // Sunday

    ModelContext& context() { return store.context(); }

    // The task's day is today shifted by seed.day. Done tasks are completed at 17:00 of that day,
    // and dropped tasks are dropped at 18:00. Follow-ups get followUpPrefix in front of their
    // title.
    TaskPtr add(const Seed& seed) {
        const QDateTime day = addDays(today, seed.day);
        auto task = std::make_shared<TodoTask>((seed.followUp ? followUpPrefix : QString()) +
                                                   QStringLiteral("Task"),
                                               seed.priority, day, day.addSecs(-3600));
        if (seed.status == Status::done) task->setCompletedAt(day.addSecs(17 * 3600));
        if (seed.status == Status::dropped) task->setDroppedAt(day.addSecs(18 * 3600));
        context().insert(task);
        return task;
    }
    void add(const Seeds& seeds) {
        for (const Seed& seed : seeds)
            add(seed);
    }
    ShellState state() {
        ShellState s;
        // A snapshot of the store's tasks, so a page must be given a new state after any store
        // change.
        s.tasks = context().tasks();
        s.today = today;
        s.weekStart = weekStart;
        return s;
    }
    // A page as the shell makes it: built, handed the state, and shown at the window's size;
    // returned once it is on screen (after its first frame).
    std::unique_ptr<OverviewView> showPage() {
        auto page = std::make_unique<OverviewView>();
        page->setState(state(), context());
        page->resize(1100, 760);
        page->show();
        test::waitUntil([&] { return page->isShown(); });
        return page;
    }
    // Both the ring and the chart animate toward their values, so figures read before both have
    // arrived would be in-between values.
    static bool settled(OverviewView& page) {
        return page.completion()->drawnProgress() == page.completion()->targetProgress() &&
               !page.chart()->isMoving();
    }
    // Six values, one per chart bar; the planning day has no bar.
    static std::vector<double> zeros() { return std::vector<double>(6, 0.0); }

private slots:
    void init() {
        today = wednesday.startOfDay();
        weekStart = 1;
        // The light palette is set because colour checks depend on it. The locale is restored in
        // cleanup because one test switches it to German.
        Palette::setDark(false);
        store.open();
    }
    void cleanup() {
        store.close();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Worked rows: two done of three gives 67%, and priorities 10 and 3 average to 6.5. Delta is
    // this week's done count minus last week's (5 - 3 = +2). It is shown as a dash when last week
    // planned nothing, and as "0" when last week planned something but both weeks finished
    // nothing.
    void cardsShowTheWeeksFigures_data() {
        QTest::addColumn<Seeds>("seeds");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("followUps");
        QTest::addColumn<QString>("waiting");
        QTest::newRow("no tasks") << Seeds{} << "0%"
                                  << "0 of 0 tasks" << enDash << enDash << enDash << "0";
        QTest::newRow("two of three") << finished(2, thisMonday) + opened(1, 0) << "67%"
                                      << "2 of 3 tasks"
                                      << "5.0" << enDash << enDash << "0";
        QTest::newRow("average of 10 and 3")
            << Seeds{{thisMonday, 10, Status::done}, {0, 3, Status::done}} << "100%"
            << "2 of 2 tasks"
            << "6.5" << enDash << enDash << "0";
        QTest::newRow("single 7 keeps its fraction digit")
            << Seeds{{0, 7, Status::done}, {0, 2, Status::open}} << "50%"
            << "1 of 2 tasks"
            << "7.0" << enDash << enDash << "0";
        QTest::newRow("planned week before but nothing finished this week")
            << opened(2, thisMonday) + opened(1, lastMonday) << "0%"
            << "0 of 2 tasks" << enDash << "0" << enDash << "0";
        QTest::newRow("five against three")
            << finished(5, thisMonday) + finished(3, lastMonday) << "100%"
            << "5 of 5 tasks"
            << "5.0"
            << "+2" << enDash << "0";
        QTest::newRow("three against three")
            << finished(3, thisMonday) + finished(3, lastMonday) + opened(1, lastMonday) << "100%"
            << "3 of 3 tasks"
            << "5.0"
            << "0" << enDash << "0";
        QTest::newRow("two against four")
            << finished(2, thisMonday) + finished(4, lastMonday) << "100%"
            << "2 of 2 tasks"
            << "5.0"
            << "-2" << enDash << "0";
        // A week before with only dropped tasks planned something; one with only open
        // follow-ups planned nothing.
        QTest::newRow("week before only dropped")
            << finished(1, thisMonday) + Seeds{{lastMonday, 5, Status::dropped}} << "100%"
            << "1 of 1 tasks"
            << "5.0"
            << "+1" << enDash << "0";
        QTest::newRow("week before only waiting follow-ups")
            << finished(1, thisMonday) + Seeds{{lastMonday, 5, Status::open, true}} << "100%"
            << "1 of 1 tasks"
            << "5.0" << enDash << enDash << "0";
        // Open follow-ups stay out of the task count: two closed follow-ups give "2 of 2 tasks"
        // and 100%, average (4 + 6) / 2 = 5.0, "2 of 3" closed, and one still waiting.
        QTest::newRow("two of three follow-ups closed")
            << Seeds{{thisMonday, 4, Status::done, true},
                     {0, 6, Status::done, true},
                     {0, 5, Status::open, true}}
            << "100%"
            << "2 of 2 tasks"
            << "5.0" << enDash << "2 of 3"
            << "1";
    }
    void cardsShowTheWeeksFigures() {
        QFETCH(Seeds, seeds);
        QFETCH(QString, percent);
        QFETCH(QString, count);
        QFETCH(QString, average);
        QFETCH(QString, delta);
        QFETCH(QString, followUps);
        QFETCH(QString, waiting);
        add(seeds);
        auto page = showPage();
        // The percent rises by animation after the page is on screen, so the value is polled until
        // it matches.
        QTRY_COMPARE(page->completion()->percent(), percent);
        QCOMPARE(page->completion()->count(), count);
        QCOMPARE(page->stat(0, 0)->value(), average);
        QCOMPARE(page->stat(0, 0)->label(), QStringLiteral("Avg priority done"));
        QCOMPARE(page->stat(0, 1)->value(), delta);
        QCOMPARE(page->stat(0, 1)->label(), QStringLiteral("vs. last week"));
        QCOMPARE(page->stat(2, 0)->value(), followUps);
        QCOMPARE(page->stat(2, 0)->label(), QStringLiteral("Follow-ups closed"));
        QCOMPARE(page->stat(2, 1)->value(), waiting);
        QCOMPARE(page->stat(2, 1)->label(), QStringLiteral("Still waiting"));
    }
    void progressIsZeroOffScreenWhileCountsStay() {
        add(finished(2, thisMonday) + opened(1, 0));
        OverviewView page;
        page.setState(state(), context());
        page.resize(1100, 760);
        // Off screen, the ring and the percent stay at zero while the count already has its final
        // value.
        QVERIFY(!page.isShown());
        QCOMPARE(page.completion()->percent(), QStringLiteral("0%"));
        QCOMPARE(page.completion()->ring()->progress(), 0.0);
        QCOMPARE(page.completion()->count(), QStringLiteral("2 of 3 tasks"));
        QCOMPARE(page.chart()->doneValues(), zeros());

        // On screen from its first frame on, which still shows the values it rises from.
        page.show();
        // show() alone does not make the page count as shown; only the first frame does.
        QVERIFY(!page.isShown());
        QCOMPARE(page.chart()->doneValues(), zeros());
        QTRY_VERIFY(page.isShown());
        QTRY_VERIFY(settled(page));
        QCOMPARE(page.completion()->percent(), QStringLiteral("67%"));
        QCOMPARE(page.completion()->ring()->progress(), 2.0 / 3.0);
        // Bars run Monday to Saturday: the two done tasks sit on Monday (index 0), and today's
        // open task on Wednesday (index 2).
        QCOMPARE(page.chart()->doneValues(), (std::vector<double>{2, 0, 0, 0, 0, 0}));
        QCOMPARE(page.chart()->openValues(), (std::vector<double>{0, 0, 1, 0, 0, 0}));

        // Hiding the page sends the animated figures back to zero, while the count keeps its
        // value.
        page.hide();
        QVERIFY(!page.isShown());
        QTRY_VERIFY(settled(page));
        QCOMPARE(page.completion()->percent(), QStringLiteral("0%"));
        QCOMPARE(page.completion()->ring()->progress(), 0.0);
        QCOMPARE(page.chart()->doneValues(), zeros());
        QCOMPARE(page.chart()->openValues(), zeros());
        QCOMPARE(page.completion()->count(), QStringLiteral("2 of 3 tasks"));
    }

    // Only a current streak of exactly 1 uses the singular label. In the last row, days -6 to -4
    // each have a finish (three finishes on one day still count as one day), the open task on -3
    // and the empty day -2 end that run, and -1 alone makes the current streak.
    void streakLabelCountsOneDay_data() {
        QTest::addColumn<Seeds>("seeds");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("best");
        QTest::newRow("0") << opened(1, -1) << "0"
                           << "Days streak"
                           << "0";
        QTest::newRow("1") << opened(1, -2) + finished(1, -1) << "1"
                           << "Day streak"
                           << "1";
        QTest::newRow("2") << opened(1, -3) + finished(1, -2) + finished(1, -1) << "2"
                           << "Days streak"
                           << "2";
        QTest::newRow("best run earlier")
            << finished(3, -6) + finished(1, -5) + finished(1, -4) + opened(1, -3) + finished(1, -1)
            << "1"
            << "Day streak"
            << "3";
    }
    void streakLabelCountsOneDay() {
        QFETCH(Seeds, seeds);
        QFETCH(QString, current);
        QFETCH(QString, label);
        QFETCH(QString, best);
        add(seeds);
        OverviewView page;
        page.setState(state(), context());
        QCOMPARE(page.stat(1, 0)->value(), current);
        QCOMPARE(page.stat(1, 0)->label(), label);
        QCOMPARE(page.stat(1, 1)->value(), best);
        QCOMPARE(page.stat(1, 1)->label(), QStringLiteral("Best streak"));
    }

    void pagingBackChangesTheWeekButNotTheStreaks() {
        // This week has one done task (priority 4) and one open task; last week has two done
        // (priority 9) and one open. So the figures are 1 of 2, 4.0, and 1 - 2 = -1.
        add(finished(2, lastMonday, 9) + opened(1, lastMonday) + finished(1, -1, 4) + opened(1, 0));
        OverviewView page;
        page.setState(state(), context());
        const QString current = page.stat(1, 0)->value();
        const QString best = page.stat(1, 1)->value();
        QCOMPARE(page.completion()->count(), QStringLiteral("1 of 2 tasks"));
        QCOMPARE(page.stat(0, 0)->value(), QStringLiteral("4.0"));
        QCOMPARE(page.stat(0, 1)->value(), QStringLiteral("-1"));

        // Paging back changes only the week figures; the streaks are computed independently of the
        // shown week.
        page.switcher()->previousButton()->click();
        QCOMPARE(page.offset(), -1);
        QCOMPARE(page.completion()->count(), QStringLiteral("2 of 3 tasks"));
        QCOMPARE(page.stat(0, 0)->value(), QStringLiteral("9.0"));
        QCOMPARE(page.stat(0, 1)->value(), enDash); // the week before last planned nothing
        QCOMPARE(page.stat(1, 0)->value(), current);
        QCOMPARE(page.stat(1, 1)->value(), best);
    }

    void switcherStopsAtTheEarliestWeekAndTheCurrentOne() {
        // The dropped task, 17 days back, falls in the week two before this one, which makes that
        // week the earliest reachable.
        add(Seeds{{-17, 5, Status::dropped}} + finished(1, lastMonday)); // Tue Feb 27
        auto page = showPage();
        WeekSwitcher* switcher = page->switcher();
        const auto look = [&](const char* title, const char* range, bool back, bool forward) {
            QCOMPARE(switcher->title(), QString::fromUtf8(title));
            QCOMPARE(switcher->rangeText(), QString::fromUtf8(range));
            QCOMPARE(switcher->previousButton()->isEnabled(), back);
            QCOMPARE(switcher->nextButton()->isEnabled(), forward);
        };
        // Offset 0 is titled "This week" and -1 "Last week"; earlier weeks are titled by their
        // first day.
        look("This week", "Mar 10 – Mar 16", true, false);
        QTest::mouseClick(switcher->previousButton(), Qt::LeftButton);
        look("Last week", "Mar 3 – Mar 9", true, true);
        QTest::mouseClick(switcher->previousButton(), Qt::LeftButton);
        look("Week of Feb 25", "Feb 25 – Mar 2", false, true);
        QCOMPARE(page->offset(), -2);
        // A disabled button does nothing; the offset never rises above 0.
        QTest::mouseClick(switcher->previousButton(), Qt::LeftButton);
        QCOMPARE(page->offset(), -2);
        QTest::mouseClick(switcher->nextButton(), Qt::LeftButton);
        QTest::mouseClick(switcher->nextButton(), Qt::LeftButton);
        look("This week", "Mar 10 – Mar 16", true, false);
        // Moving forward from the current week leaves the offset at 0.
        page->move(+1);
        QCOMPARE(page->offset(), 0);
    }

    void nothingPlannedLeavesBothButtonsOff() {
        add(Seeds{{0, 5, Status::open}});
        // Clearing the day leaves no planned week at all, so there is nothing to page to in either
        // direction.
        context().tasks().front()->setDay(std::nullopt); // unplanned
        auto page = showPage();
        QCOMPARE(page->switcher()->title(), QStringLiteral("This week"));
        QVERIFY(!page->switcher()->previousButton()->isEnabled());
        QVERIFY(!page->switcher()->nextButton()->isEnabled());
        QCOMPARE(page->chart()->categories(),
                 (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
        QTRY_VERIFY(settled(*page));
        QCOMPARE(page->chart()->doneValues(), zeros());
        QCOMPARE(page->chart()->openValues(), zeros());
    }

    void barsCountDoneAndOpenWorkOfEachDay() {
        // Dropped tasks and open follow-ups appear in no bar, but the dropped task still counts
        // toward the total: 2 done, 1 open, 1 dropped and the Sunday task make 5, of which 3 are
        // done.
        add(finished(2, thisMonday) + opened(1, thisMonday) +
            Seeds{{thisMonday, 5, Status::dropped}, {thisMonday, 5, Status::open, true}});
        // On the planning day (Sunday): counted in the week, shown in no bar.
        add(finished(1, -3));
        auto page = showPage();
        QTRY_VERIFY(settled(*page));
        QCOMPARE(page->chart()->doneValues(), (std::vector<double>{2, 0, 0, 0, 0, 0}));
        QCOMPARE(page->chart()->openValues(), (std::vector<double>{1, 0, 0, 0, 0, 0}));
        QCOMPARE(page->completion()->count(), QStringLiteral("3 of 5 tasks"));
        QCOMPARE(page->chart()->doneColor(), Palette::accent());
        QCOMPARE(page->chart()->openColor(), Palette::hairline());

        // Completing the follow-up adds it to the done part.
        for (const TaskPtr& task : context().tasks())
            if (isFollowUpTitle(task->title())) task->setCompletedAt(today);
        page->setState(state(), context());
        QTRY_VERIFY(settled(*page));
        QCOMPARE(page->chart()->doneValues(), (std::vector<double>{3, 0, 0, 0, 0, 0}));
        QCOMPARE(page->chart()->openValues(), (std::vector<double>{1, 0, 0, 0, 0, 0}));
    }

    void planningDayStartsTheChartTheDayAfter() {
        // With Wednesday as the planning day, the week runs from today to next Tuesday.
        // Yesterday's open task then belongs to the week before, which leaves today's and
        // Thursday's finished tasks as 2 of 2.
        weekStart = 4;                                        // Wednesday
        add(finished(1, 1) + opened(1, -1) + finished(1, 0)); // Thu, Tue, and the planning day
        auto page = showPage();
        QCOMPARE(page->chart()->categories(),
                 (QStringList{"Thu", "Fri", "Sat", "Sun", "Mon", "Tue"}));
        QCOMPARE(page->switcher()->rangeText(), QStringLiteral("Mar 13 – Mar 19"));
        QCOMPARE(page->completion()->count(), QStringLiteral("2 of 2 tasks"));
        QTRY_VERIFY(settled(*page));
        QCOMPARE(page->chart()->doneValues(), (std::vector<double>{1, 0, 0, 0, 0, 0}));
        QCOMPARE(page->chart()->openValues(), zeros());
    }

    // Europe/Berlin moves its clocks on Sunday Mar 31 2024, the planning day of that week.
    void weekAcrossTheClockChange() {
        // Today is Wednesday April 3. Tasks finished on March 31, April 1 and April 6 fall in this
        // week, and one open task on March 30 falls in the week before.
        today = QDate(2024, 4, 3).startOfDay();
        const auto on = [](int d) { return QDate(2024, 3, 31).addDays(d).startOfDay(); };
        for (int d : {0, 1, 6}) {
            auto task = std::make_shared<TodoTask>(QStringLiteral("Task"), 5, on(d));
            task->setCompletedAt(on(d).addSecs(3600));
            context().insert(task);
        }
        context().insert(std::make_shared<TodoTask>(QStringLiteral("Task"), 5, on(-1)));
        auto page = showPage();
        QCOMPARE(page->switcher()->rangeText(), QStringLiteral("Mar 31 – Apr 6"));
        QCOMPARE(page->completion()->count(), QStringLiteral("3 of 3 tasks"));
        // The week before planned one task and finished none, so three finishes give +3.
        QCOMPARE(page->stat(0, 1)->value(), QStringLiteral("+3"));
        QTRY_VERIFY(settled(*page));
        QCOMPARE(page->chart()->doneValues(), (std::vector<double>{1, 0, 0, 0, 0, 1}));
        for (const DayRecord& record : page->figures().perDay)
            QCOMPARE(record.day.time(), QTime(0, 0));

        page->move(-1);
        QCOMPARE(page->switcher()->rangeText(), QStringLiteral("Mar 24 – Mar 30"));
        QCOMPARE(page->completion()->count(), QStringLiteral("0 of 1 tasks"));
        QTRY_VERIFY(settled(*page));
        QCOMPARE(page->chart()->openValues(), (std::vector<double>{0, 0, 0, 0, 0, 1}));
    }

    // A short window scrolls the page, with the wheel over the chart too.
    void pageScrollsUnderTheWheelOverTheChart() {
        OverviewView page;
        page.setState(state(), context());
        // A 420-pixel height is shorter than the page's content, so the scroll area gets a range.
        page.resize(900, 420);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QScrollBar* bar = page.scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The window system hands the wheel to the widget under the pointer.
        QWidget* chart = page.chart()->chartView();
        bar->setValue(bar->maximum()); // the chart in view
        const QPoint global = chart->mapToGlobal(chart->rect().center());
        // childAt returns the innermost widget under the pointer, which is the one the window
        // system would hand the wheel to.
        QWidget* target = page.childAt(page.mapFromGlobal(global));
        QVERIFY(target);
        const QPoint at = target->mapFromGlobal(global);
        const int before = bar->value();
        // An angle delta of +120 is one notch forward, which scrolls toward the top and lowers the
        // scroll bar's value.
        QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As from the window system (sendEvent would clear the mark), so it travels up.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(target, &wheel);
        QVERIFY(bar->value() < before);
    }

    void numbersFollowTheUsersLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        add(Seeds{{thisMonday, 10, Status::done}, {0, 3, Status::done}});
        OverviewView page;
        page.setState(state(), context());
        QCOMPARE(page.stat(0, 0)->value(), QStringLiteral("6,5"));
        // The German locale uses a decimal comma and German month names, with a day number
        // followed by a dot.
        QCOMPARE(page.switcher()->rangeText(), QStringLiteral("10. März – 16. März"));
    }

    void chartFollowsTheAppearance() {
        OverviewView page;
        page.setState(state(), context());
        Palette::setDark(true);
        QCOMPARE(page.chart()->doneColor(), Palette::accent());
        // The open-bar colour is read from the palette at the moment it is asked for, so switching
        // appearance changes it without a new state.
        QCOMPARE(page.chart()->openColor(), QColor(42, 43, 49));
        Palette::setDark(false);
        QCOMPARE(page.chart()->openColor(), QColor(235, 235, 238));
    }

    void headerAndAxis() {
        OverviewView page;
        QCOMPARE(page.header()->title(), QStringLiteral("Overview"));
        QCOMPARE(page.header()->subtitle(), QStringLiteral("How your week is going"));
        // Each step is taken from 1, 2, 5, 10 and 100. For example, a maximum of 3 or 4 gives 2, 7
        // to 10 gives 5, 11 gives 10, and 150 gives 100.
        QCOMPARE(ByDayChart::axisStepFor(1), 1.0);
        QCOMPARE(ByDayChart::axisStepFor(3), 2.0);
        QCOMPARE(ByDayChart::axisStepFor(4), 2.0);
        QCOMPARE(ByDayChart::axisStepFor(7), 5.0);
        QCOMPARE(ByDayChart::axisStepFor(10), 5.0);
        QCOMPARE(ByDayChart::axisStepFor(11), 10.0);
        QCOMPARE(ByDayChart::axisStepFor(150), 100.0);
    }
};

QUILLET_TEST_MAIN(OverviewTest)
#include "test_overview.moc"
