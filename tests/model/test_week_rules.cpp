/*
 * Checks the week rules: weekdays numbered from Sunday as 1, ordering of instants whatever their
 * time spec, day starts where midnight is skipped or repeated, the week a chosen start weekday
 * gives, its six work days, and the work days left from a given moment. It also checks the task
 * rules for toggling, moving and listing. Several tests switch the local zone through TZ and set
 * it back. cleanup removes the stored resetWeekday after every test, so one test's value never
 * reaches the next. Most dates sit next to a clock change, so that 23- and 25-hour days show up in
 * the results.
 */
#include "model/settings.h"
#include "model/week_rules.h"
#include "rules_fixture.h"
#include "test_support.h"
#include <QScopeGuard>
#include <QThread>
#include <functional>

using namespace quillet;
using test::at;
using test::day;
using test::task;
using test::titles;

// Registers QList<QDate> so it can be a column type in the data-driven tests.
Q_DECLARE_METATYPE(QList<QDate>)

class WeekRulesTest : public QObject {
    Q_OBJECT

    static QList<QDate> dates(const DayList& days) {
        // Drops the times, so rows can compare days by their date alone.
        QList<QDate> list;
        for (const QDateTime& d : days)
            list << d.date();
        return list;
    }
    static bool allStartsOfDays(const DayList& days) {
        // A day counts as a start only at 00:00 in local time. A UTC value of the same instant
        // fails this check.
        return std::all_of(days.begin(), days.end(), [](const QDateTime& d) {
            return d.time() == QTime(0, 0) && d.timeSpec() == Qt::LocalTime;
        });
    }

private slots:
    // QTest calls cleanup after each test function; removing the key returns the later tests to
    // the default week start.
    void cleanup() { Settings::shared().remove(SettingsKey::resetWeekday); }

    // Sunday 20 to Saturday 26 October map to 1 through 7, and qtDayOfWeek maps back to Qt's enum.
    void calendarWeekdayCountsFromSunday() {
        // 2024-10-20 is a Sunday.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(calendarWeekday(QDate(2024, 10, 20 + i)), i + 1);
        QCOMPARE(qtDayOfWeek(1), Qt::Sunday);
        QCOMPARE(qtDayOfWeek(2), Qt::Monday);
        QCOMPARE(qtDayOfWeek(7), Qt::Saturday);
        QCOMPARE(calendarWeekday(Qt::Sunday), 1);
        QCOMPARE(calendarWeekday(Qt::Saturday), 7);
    }

    void compareInstantsOrdersByTheInstant_data() {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<int>("order");
        // Rows give UTC times shown in local time. In Berlin, 00:30Z reads 02:30 summer time and
        // 01:15Z reads 02:15 winter time, so the earlier instant has the later reading.
        const auto utc = [](const char* iso) {
            return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toLocalTime();
        };
        // 27 October 2024: 02:00-03:00 happens twice in Berlin.
        QTest::newRow("repeated hour")
            << utc("2024-10-27T00:30:00Z") << utc("2024-10-27T01:15:00Z") << -1;
        // Both values read 02:30 but lie an hour apart, so equal readings must not compare equal.
        QTest::newRow("repeated hour, same reading")
            << utc("2024-10-27T00:30:00Z") << utc("2024-10-27T01:30:00Z") << -1;
        QTest::newRow("day apart over the change") << day(2024, 10, 27) << day(2024, 10, 28) << -1;
        QTest::newRow("23h apart in spring") << at(2024, 3, 31, 1) << at(2024, 4, 1, 0) << -1;
        QTest::newRow("same day, same value") << day(2024, 3, 31) << day(2024, 3, 31) << 0;
        // Rebuilding the value from its epoch count gives the same instant as making it directly.
        QTest::newRow("stored and made")
            << QDateTime::fromMSecsSinceEpoch(day(2024, 10, 27).toMSecsSinceEpoch())
            << day(2024, 10, 27) << 0;
        QTest::newRow("UTC and local") << day(2024, 10, 27).toUTC() << day(2024, 10, 27) << 0;
        // 23:00 local in late-October summer time is 21:00 UTC, an hour after 22:00 local, hence
        // 1.
        QTest::newRow("UTC later") << at(2024, 10, 26, 23).toUTC() << at(2024, 10, 26, 22) << 1;
        QTest::newRow("years apart") << at(2019, 1, 1, 23) << at(2024, 1, 1, 1) << -1;
        // An invalid value sorts before any valid one, even one in 1900. Two invalid values are
        // equal.
        QTest::newRow("invalid first") << QDateTime() << at(1900, 1, 1, 0) << -1;
        QTest::newRow("both invalid") << QDateTime() << QDateTime() << 0;
    }
    void compareInstantsOrdersByTheInstant() {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(int, order);
        // Each row is checked both ways, so the order must be antisymmetric, and sameInstant must
        // agree with a result of 0.
        QCOMPARE(compareInstants(a, b), order);
        QCOMPARE(compareInstants(b, a), -order);
        QCOMPARE(sameInstant(a, b), order == 0);
    }

    void daysStayStartsOfDaysWhereMidnightIsSkipped() {
        // Sao Paulo moved its clocks from 00:00 to 01:00 on Sunday 4 November 2018.
        const QByteArray berlin = qgetenv("TZ");
        QCOMPARE(startOfDay(QDate(2018, 11, 4)).time(), QTime(0, 0));
        qputenv("TZ", "America/Sao_Paulo");
        const QDateTime start = startOfDay(QDate(2018, 11, 4));
        // Under Sao Paulo time the first moment of 4 November 2018 is 01:00, the same as
        // QDate::startOfDay gives.
        QCOMPARE(start.time(), QTime(1, 0));
        QCOMPARE(start, QDate(2018, 11, 4).startOfDay());
        // The week holding Wednesday 7 November starts at that 01:00. Stepping a day either way
        // from it lands on the neighbouring starts of day.
        const DateInterval week = weekInterval(at(2018, 11, 7, 12), 1);
        QCOMPARE(week.start, start);
        QCOMPARE(addDays(week.start, -1), day(2018, 11, 3));
        QCOMPARE(workDays(week).front(), day(2018, 11, 5));
        QCOMPARE(addDays(day(2018, 11, 3), 1), start);
        qputenv("TZ", berlin);
        QCOMPARE(startOfDay(QDate(2018, 11, 4)).time(), QTime(0, 0));
    }

    // Where the clock falls back from 01:00 to 00:00, midnight happens twice; the day starts at
    // the first, whatever this thread converted before.
    void dayWithTwoMidnightsStartsAtTheFirst_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDateTime>("first");
        // The expected starts are given in UTC, as the earlier of the two midnights: 04:00 UTC in
        // Havana and 00:00 UTC in the Azores.
        QTest::newRow("Havana") << QByteArray("America/Havana") << QDate(2024, 11, 3)
                                << QDateTime(QDate(2024, 11, 3), QTime(4, 0), Qt::UTC);
        QTest::newRow("Azores") << QByteArray("Atlantic/Azores") << QDate(2024, 10, 27)
                                << QDateTime(QDate(2024, 10, 27), QTime(0, 0), Qt::UTC);
    }
    void dayWithTwoMidnightsStartsAtTheFirst() {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QDateTime, first);
        const QByteArray berlin = qgetenv("TZ");
        // The guard restores TZ even when a QCOMPARE fails and returns early from the loop.
        const auto restore = qScopeGuard([&] { qputenv("TZ", berlin); });
        qputenv("TZ", zone);
        // Each entry first converts some other time: nothing, a summer day, a winter day, or 00:30
        // on the day itself. Whatever state that conversion leaves must not pull the start to the
        // second midnight.
        const std::function<void()> convertedBefore[] = {
            [] {},
            [&] { (void)startOfDay(date.addDays(-100)); }, // a summer day
            [&] { (void)startOfDay(date.addDays(100)); },  // a winter day
            [&] { (void)QDateTime(date, QTime(0, 30)).toMSecsSinceEpoch(); },
        };
        for (const auto& before : convertedBefore) {
            QDateTime start;
            // A new thread each time starts with a fresh per-thread cache. start is written there
            // and read only after wait().
            std::unique_ptr<QThread> thread(QThread::create([&] { // a fresh per-thread cache
                before();
                start = startOfDay(date);
            }));
            thread->start();
            thread->wait();
            QCOMPARE(start.toMSecsSinceEpoch(), first.toMSecsSinceEpoch());
            QCOMPARE(start.date(), date);
            QCOMPARE(start.time(), QTime(0, 0));
        }
    }

    // Every start weekday against every weekday of the week that ends on 27 October 2024 (the
    // day the clocks go back). Expected: the day of October on which the week starts, for
    // resetWeekday 1 (Sunday) … 7 (Saturday).
    void weekStartsOnLatestChosenWeekday_data() {
        QTest::addColumn<int>("dayOfMonth");
        QTest::addColumn<QList<int>>("starts");
        // For Monday 21: start weekday 1 (Sunday) gives the 20th, 2 (Monday) the 21st itself, and
        // 3 (Tuesday) goes back to the 15th.
        QTest::newRow("Mon 21") << 21 << QList<int>{20, 21, 15, 16, 17, 18, 19};
        QTest::newRow("Tue 22") << 22 << QList<int>{20, 21, 22, 16, 17, 18, 19};
        QTest::newRow("Wed 23") << 23 << QList<int>{20, 21, 22, 23, 17, 18, 19};
        QTest::newRow("Thu 24") << 24 << QList<int>{20, 21, 22, 23, 24, 18, 19};
        QTest::newRow("Fri 25") << 25 << QList<int>{20, 21, 22, 23, 24, 25, 19};
        QTest::newRow("Sat 26") << 26 << QList<int>{20, 21, 22, 23, 24, 25, 26};
        QTest::newRow("Sun 27") << 27 << QList<int>{27, 21, 22, 23, 24, 25, 26};
    }
    void weekStartsOnLatestChosenWeekday() {
        QFETCH(int, dayOfMonth);
        QFETCH(QList<int>, starts);
        for (int w = 1; w <= 7; ++w) {
            // Midnight, 02:30 (in the repeated hour on the 27th) and the last minute must all give
            // the same week.
            for (const QTime time : {QTime(0, 0), QTime(2, 30), QTime(23, 59)}) {
                const DateInterval week =
                    weekInterval(QDateTime(QDate(2024, 10, dayOfMonth), time), w);
                const QDate start(2024, 10, starts[w - 1]);
                QCOMPARE(week.start, start.startOfDay());
                // The end is seven calendar days on, at midnight, not 168 hours on.
                QCOMPARE(week.end, start.addDays(7).startOfDay());
                QCOMPARE(week.start.time(), QTime(0, 0));
                QCOMPARE(week.end.time(), QTime(0, 0));
            }
        }
    }

    void weeksAcrossClockChangesStayStartsOfDays() {
        const DateInterval spring = weekInterval(at(2024, 3, 31, 12), 1);
        QCOMPARE(spring.start, day(2024, 3, 31));
        QCOMPARE(spring.end, day(2024, 4, 7));
        // The spring week loses an hour, 7×24−1 = 167, yet both of its ends are midnights.
        QCOMPARE(spring.start.secsTo(spring.end), qint64(167 * 3600));
        // With Monday as the start weekday, 23:00 on Sunday 31 March still belongs to the week
        // from the 25th, which ends at midnight on 1 April.
        const DateInterval mondaySpring = weekInterval(at(2024, 3, 31, 23), 2);
        QCOMPARE(mondaySpring.start, day(2024, 3, 25));
        QCOMPARE(mondaySpring.end, day(2024, 4, 1));
        const DateInterval autumn = weekInterval(at(2024, 10, 30, 9), 1);
        QCOMPARE(autumn.start, day(2024, 10, 27));
        QCOMPARE(autumn.end, day(2024, 11, 3));
        // 169 = 7×24+1 for the week that holds the 25-hour Sunday.
        QCOMPARE(autumn.start.secsTo(autumn.end), qint64(169 * 3600));
    }

    void weekStartOutsideOneToSevenIsSunday() {
        // Start weekdays outside 1 to 7 (zero, negative or large) act as Sunday: Wednesday 23
        // October gives Sunday 20.
        for (int w : {0, 8, -1, 100})
            QCOMPARE(weekInterval(at(2024, 10, 23, 8), w).start, day(2024, 10, 20));
    }

    void workDaysAreTheSixDaysAfterThePlanningDay() {
        // A Saturday week whose first work day is the spring clock change.
        const DayList days = workDays(weekInterval(day(2024, 3, 30), 7));
        QCOMPARE(dates(days),
                 (QList<QDate>{QDate(2024, 3, 31), QDate(2024, 4, 1), QDate(2024, 4, 2),
                               QDate(2024, 4, 3), QDate(2024, 4, 4), QDate(2024, 4, 5)}));
        QVERIFY(allStartsOfDays(days));
        QCOMPARE(days[0].secsTo(days[1]), qint64(23 * 3600));
        // A Saturday week from 26 October puts the 25-hour Sunday first.
        const DayList autumn = workDays(weekInterval(day(2024, 10, 26), 7));
        QCOMPARE(autumn.front(), day(2024, 10, 27));
        QCOMPARE(autumn[0].secsTo(autumn[1]), qint64(25 * 3600));
        QVERIFY(allStartsOfDays(autumn));
    }

    void remainingWorkDaysFromADate_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QList<QDate>>("expected");
        // Numbers above 31 run on into November: 32 is 1 November and 33 is 2 November.
        const auto oct = [](QList<int> days) {
            QList<QDate> list;
            for (int d : days)
                list << (d > 31 ? QDate(2024, 11, d - 31) : QDate(2024, 10, d));
            return list;
        };
        // Week of Sunday 27 October (clocks go back that night).
        QTest::newRow("planning day") << at(2024, 10, 27, 10) << oct({28, 29, 30, 31, 32, 33});
        QTest::newRow("planning day start") << day(2024, 10, 27) << oct({28, 29, 30, 31, 32, 33});
        // A work day whose start equals from is still included.
        QTest::newRow("third work day") << day(2024, 10, 30) << oct({30, 31, 32, 33});
        QTest::newRow("sixth work day") << day(2024, 11, 2) << oct({33});
        // Days are compared as instants: a day already begun is behind a later moment of it.
        QTest::newRow("morning of a work day") << at(2024, 10, 30, 0, 1) << oct({31, 32, 33});
        // 23:59 on 29 October is past that day's start but before 30 October's, so the list begins
        // on the 30th.
        QTest::newRow("late evening") << at(2024, 10, 29, 23, 59) << oct({30, 31, 32, 33});
    }
    void remainingWorkDaysFromADate() {
        QFETCH(QDateTime, from);
        QFETCH(QList<QDate>, expected);
        // Start weekday 1 gives the Sunday week of 27 October, with work days 28 October to 2
        // November.
        const DayList days = remainingWorkDays(from, 1);
        QCOMPARE(dates(days), expected);
        QVERIFY(allStartsOfDays(days));
    }

    void remainingWorkDaysAfterTheLastStartAreTheDateItself_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::newRow("noon of the last work day") << at(2024, 11, 2, 12);
        QTest::newRow("a second into it") << day(2024, 11, 2).addSecs(1);
        QTest::newRow("its last minute") << at(2024, 11, 2, 23, 59);
    }
    void remainingWorkDaysAfterTheLastStartAreTheDateItself() {
        QFETCH(QDateTime, from);
        const DayList days = remainingWorkDays(from, 1);
        QCOMPARE(days.size(), size_t(1));
        // Past the start of the last work day, the result holds the single moment from as given.
        QVERIFY(sameInstant(days.front(), from)); // not rounded down to the start of the day
    }

    void remainingWorkDaysReadTheStoredWeekStart_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // From Wednesday 30 October 2024.
        QTest::newRow("absent") << QVariant() << QDate(2024, 10, 30) << QDate(2024, 11, 2);
        QTest::newRow("0") << QVariant(0) << QDate(2024, 10, 30) << QDate(2024, 11, 2);
        QTest::newRow("9") << QVariant(9) << QDate(2024, 10, 30) << QDate(2024, 11, 2);
        QTest::newRow("-3") << QVariant(-3) << QDate(2024, 10, 30) << QDate(2024, 11, 2);
        QTest::newRow("text") << QVariant("x") << QDate(2024, 10, 30) << QDate(2024, 11, 2);
        // Monday gives the week of 28 October, whose work days run to 3 November.
        QTest::newRow("Monday") << QVariant(2) << QDate(2024, 10, 30) << QDate(2024, 11, 3);
        // Saturday gives the week of 26 October, with work days 27 October to 1 November.
        QTest::newRow("Saturday") << QVariant(7) << QDate(2024, 10, 30) << QDate(2024, 11, 1);
        // With Wednesday, 30 October is itself the planning day, so the work days are 31 October
        // to 5 November.
        QTest::newRow("Wednesday") << QVariant(4) << QDate(2024, 10, 31) << QDate(2024, 11, 5);
    }
    void remainingWorkDaysReadTheStoredWeekStart() {
        QFETCH(QVariant, stored);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // Only rows with a value write the setting; cleanup removes it afterwards.
        if (stored.isValid()) Settings::shared().setValue(SettingsKey::resetWeekday, stored);
        const DayList days =
            remainingWorkDays(day(2024, 10, 30), Settings::shared().resetWeekday());
        QCOMPARE(days.front().date(), first);
        QCOMPARE(days.back().date(), last);
    }

    void toggleChecksOffAndReopens() {
        const QDateTime friday = at(2024, 10, 25, 16, 30);
        const QDateTime listed = at(2024, 10, 20, 9);
        // Planned for next Tuesday, checked off on Friday: keeps its day.
        auto planned = task("planned", 5, day(2024, 10, 29), listed);
        planned->toggle(friday);
        QCOMPARE(planned->completedAt(), std::optional<QDateTime>(friday));
        QCOMPARE(planned->day(), std::optional<QDateTime>(day(2024, 10, 29)));
        QVERIFY(planned->isDone() && !planned->isOpen());
        // Unplanned, checked off: planned on the toggle moment's day.
        auto unplanned = task("unplanned", 5, std::nullopt, listed);
        // The day set is the start of 25 October, not the 16:30 moment of the toggle.
        unplanned->toggle(friday);
        QCOMPARE(unplanned->day(), std::optional<QDateTime>(day(2024, 10, 25)));
        QCOMPARE(unplanned->firstDay(), std::optional<QDateTime>(day(2024, 10, 25)));
        QCOMPARE(unplanned->listedAt(), listed);
        // Reopening clears completedAt only; the day stays, also the one the toggle chose.
        for (const TaskPtr& t : {planned, unplanned}) {
            const auto dayBefore = t->day();
            // A second toggle a minute later reopens the task.
            t->toggle(friday.addSecs(60));
            QVERIFY(!t->completedAt());
            QCOMPARE(t->day(), dayBefore);
            QVERIFY(t->isOpen());
        }
    }

    void doneAndOpenStates() {
        auto t = task("t", 5, std::nullopt, at(2024, 1, 1, 9));
        QVERIFY(t->isOpen() && !t->isDone());
        t->setDroppedAt(at(2024, 1, 2, 9));
        // A dropped task is neither open nor done.
        QVERIFY(!t->isOpen() && !t->isDone());
        t->setCompletedAt(at(2024, 1, 2, 9));
        // A completion on top of the drop makes it done, so isDone reads the completion whatever
        // the drop.
        QVERIFY(!t->isOpen() && t->isDone());
    }

    void moveKeepsFirstDayOncePast_data() {
        QTest::addColumn<std::optional<QDateTime>>("firstDay");
        QTest::addColumn<std::optional<QDateTime>>("to");
        QTest::addColumn<std::optional<QDateTime>>("expectedFirstDay");
        using D = std::optional<QDateTime>;
        // Today is Sunday 27 October 2024, the day the clocks go back.
        const D none;
        // Today is 27 October: a firstDay of the 26th is past and survives any move.
        QTest::newRow("past, to next week")
            << D(day(2024, 10, 26)) << D(day(2024, 11, 4)) << D(day(2024, 10, 26));
        QTest::newRow("past, to unplanned") << D(day(2024, 10, 26)) << none << D(day(2024, 10, 26));
        // A firstDay of tomorrow is not past, so moving to Unplanned clears it.
        QTest::newRow("tomorrow, to unplanned") << D(day(2024, 10, 28)) << none << none;
        // A firstDay of today is not past either, so the move replaces it with the target day.
        QTest::newRow("today, to Friday")
            << D(day(2024, 10, 27)) << D(day(2024, 11, 1)) << D(day(2024, 11, 1));
        // An unset firstDay takes the target day, or stays unset for Unplanned.
        QTest::newRow("unset, to Friday") << none << D(day(2024, 11, 1)) << D(day(2024, 11, 1));
        QTest::newRow("unset, to unplanned") << none << none << none;
    }
    void moveKeepsFirstDayOncePast() {
        QFETCH(std::optional<QDateTime>, firstDay);
        QFETCH(std::optional<QDateTime>, to);
        QFETCH(std::optional<QDateTime>, expectedFirstDay);
        const QDateTime now = at(2024, 10, 27, 10);
        const QDateTime listed = at(2024, 10, 1, 8);
        const QDateTime done = at(2024, 10, 2, 8);
        // The task starts planned on 3 October, with priority 7, and is then marked done, so the
        // checks show what a move changes and what it leaves.
        auto t = task("t", 7, day(2024, 10, 3), listed);
        t->setFirstDay(firstDay);
        t->setCompletedAt(done);
        t->move(to, now);
        QCOMPARE(t->day(), to);
        QCOMPARE(t->firstDay(), expectedFirstDay);
        QCOMPARE(t->listedAt(), to ? listed : now); // only a return to Unplanned relists
        QCOMPARE(t->completedAt(), std::optional<QDateTime>(done)); // a move never reopens
        QCOMPARE(t->priority(), 7);
        QVERIFY(!t->droppedAt());
    }

    void unplannedListIsOpenTasksByPriorityThenListing() {
        const QDateTime t0 = at(2024, 10, 21, 9);
        auto a = task("a", 5, std::nullopt, t0.addSecs(30));
        auto b = task("b", 8, std::nullopt, t0.addSecs(60));
        auto c = task("c", 5, std::nullopt, t0);
        auto d = task("d", 5, std::nullopt, t0); // same priority and listing as c: input order
        auto planned = task("planned", 9, day(2024, 10, 22), t0);
        auto done = task("done", 9, std::nullopt, t0);
        done->setCompletedAt(t0);
        auto dropped = task("dropped", 9, std::nullopt, t0);
        dropped->setDroppedAt(t0);
        // Only open tasks with no day are listed, by higher priority first and then earlier
        // listing. That gives b (8), then c and d (5, at t0), then a (5, t0 + 30 s).
        QCOMPARE(titles(unplannedTasks({a, planned, b, done, c, dropped, d})),
                 (QStringList{"b", "c", "d", "a"}));
        // {d, c} keeps d first, so ties keep their input order.
        QCOMPARE(titles(unplannedTasks({d, c})), (QStringList{"d", "c"}));
        // True when at least one open unplanned task is present; the empty list gives false.
        QVERIFY(hasUnplannedTasks({planned, done, dropped, c}));
        QVERIFY(!hasUnplannedTasks({planned, done, dropped}));
        QVERIFY(!hasUnplannedTasks({}));
    }

    void dayListPutsDoneLastAndLeavesDroppedOut() {
        const QDateTime monday = day(2024, 10, 28);
        const QDateTime t0 = at(2024, 10, 21, 9);
        auto low = task("low open", 1, monday, t0);
        auto highDone = task("high done", 10, monday, t0);
        highDone->setCompletedAt(t0);
        auto mid = task("mid", 6, monday, t0.addSecs(10));
        auto midEarlier = task("mid earlier", 6, monday, t0);
        auto droppedDone = task("dropped done", 9, monday, t0);
        droppedDone->setCompletedAt(t0);
        droppedDone->setDroppedAt(t0);
        auto otherDay = task("other day", 9, day(2024, 10, 29), t0);
        auto sameDateLater = task("same date, 01:00", 9, at(2024, 10, 28, 1), t0);
        // 01:00 on the same date is a different instant from the day's start and is left out. The
        // UTC copy of midnight is the same instant and is kept.
        auto sameInstantUtc = task("same instant in UTC", 2, monday.toUTC(), t0);
        // Open tasks come first, by priority and then listing: mid earlier and mid tie on 6, so t0
        // goes first. The done task comes last, and the dropped task stays out although it is
        // done.
        QCOMPARE(
            titles(tasks(monday, {low, highDone, mid, droppedDone, otherDay, midEarlier,
                                  sameDateLater, sameInstantUtc})),
            (QStringList{"mid earlier", "mid", "same instant in UTC", "low open", "high done"}));
    }
};

QUILLET_TEST_MAIN(WeekRulesTest)
#include "test_week_rules.moc"
