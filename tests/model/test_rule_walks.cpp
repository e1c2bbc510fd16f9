// The rules that walk the whole history (streaks, done marks, today's lists and leftovers, the
// duplicate sweep, week counts) give what their plain definitions give: every day stepped
// through, every mark compared instant by instant. Histories are drawn at random per seed, with
// gaps, repeated marks and ids, days stored in another zone or as another spec, clock changes
// and week boundaries.
#include "model/daily_rules.h"
#include "model/planning.h"
#include "model/streaks.h"
#include "model/week_stats.h"
#include "rules_fixture.h"
#include "test_support.h"
#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <random>

using namespace quillet;

namespace plain {

// A mark matches when its daily id is equal and its day is the same instant as on. A UTC form of
// local midnight therefore counts, while another zone's midnight counts only if it is that very
// instant.
bool marked(const CheckList& checks, const QUuid& id, const QDateTime& on) {
    return std::any_of(checks.begin(), checks.end(), [&](const CheckPtr& check) {
        return check->dailyID() == id && sameInstant(check->day(), on);
    });
}

// Each instant holding a dated task is good unless some task spoils it. An undone task spoils its
// own day. A task whose first day is earlier spoils every day from the first day up to, but not
// including, its day. Follow-ups count only once done, and only on their own day. The current
// streak counts good days back from today, where a bad today is passed over. The best streak is
// the longest run of good days.
TaskStreak taskStreak(const TaskList& tasks, const QDateTime& today) {
    std::vector<std::pair<QDateTime, bool>> good; // each instant once
    // slot finds an entry by instant, so two forms of one instant share a flag. A new entry starts
    // good until some task says otherwise.
    const auto slot = [&](const QDateTime& at) -> std::pair<QDateTime, bool>& {
        for (auto& entry : good)
            if (sameInstant(entry.first, at)) return entry;
        good.emplace_back(at, true);
        return good.back();
    };
    for (const TaskPtr& task : tasks) {
        const auto day = task->day();
        if (!day) continue;
        const bool followUp = isFollowUpTitle(task->title());
        const bool done = task->isDone();
        if (followUp && !done) continue;
        QDateTime s = followUp ? *day : task->firstDay().value_or(*day);
        // An invalid first day, such as one stored in dayAs form 5, falls back to the task's own
        // day. A first day after the day makes the loop below do nothing.
        if (!s.isValid()) s = *day;
        for (; isBefore(s, *day); s = addDays(s, 1))
            slot(s).second = false;
        // The flag is combined with && so a day spoiled by an earlier task stays spoiled even if
        // this task is done.
        slot(*day).second = slot(*day).second && done;
    }
    std::vector<std::pair<QDateTime, bool>> days;
    for (const auto& entry : good)
        if (compareInstants(entry.first, today) <= 0) days.push_back(entry);
    std::stable_sort(days.begin(), days.end(),
                     [](const auto& a, const auto& b) { return isBefore(a.first, b.first); });
    TaskStreak streak;
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        if (it->second)
            ++streak.current;
        else if (!sameInstant(it->first, today))
            break;
    }
    qint64 run = 0;
    for (const auto& entry : days) {
        run = entry.second ? run + 1 : 0;
        streak.best = std::max(streak.best, run);
    }
    return streak;
}

// The walk goes back a day at a time from today to the start of the earliest valid creation day.
// Days where no daily is due are skipped. A day with every due daily marked adds one. An
// unfinished today is passed over, and any earlier unfinished day ends the count. Without any
// valid creation time the result is 0.
qint64 allDailiesStreak(const DailyList& dailies, const CheckList& checks, const QDateTime& today) {
    QDateTime earliest;
    for (const DailyPtr& daily : dailies) {
        const QDateTime created = startOfDay(daily->createdAt());
        if (created.isValid() && (!earliest.isValid() || isBefore(created, earliest)))
            earliest = created;
    }
    if (!earliest.isValid()) return 0;
    qint64 count = 0;
    for (QDateTime d = today; compareInstants(d, earliest) >= 0; d = addDays(d, -1)) {
        bool anyDue = false;
        bool allDone = true;
        for (const DailyPtr& daily : dailies) {
            if (!isDailyDue(*daily, d)) continue;
            anyDue = true;
            allDone = allDone && marked(checks, daily->id(), d);
        }
        if (!anyDue) continue;
        if (allDone)
            ++count;
        else if (!sameInstant(d, today))
            return count;
    }
    return count;
}

// The same backward walk runs for one daily. Days whose weekday bit is not in the daily's mask are
// skipped, so a mask of 0 yields a count of 0.
qint64 dailyStreak(const DailyTask& daily, const CheckList& checks, const QDateTime& today) {
    if (!daily.createdAt().isValid()) return 0;
    const QDateTime created = startOfDay(daily.createdAt());
    qint64 count = 0;
    for (QDateTime d = today; compareInstants(d, created) >= 0; d = addDays(d, -1)) {
        if (!(daily.weekdays() & weekdayBit(calendarWeekday(d)))) continue;
        if (marked(checks, daily.id(), d))
            ++count;
        else if (!sameInstant(d, today))
            return count;
    }
    return count;
}

// A check is counted only if no earlier check has the same id on the same instant. This gives the
// number of distinct marks with repeats and same-instant forms collapsed, at quadratic cost.
size_t distinctMarks(const CheckList& checks) {
    size_t count = 0;
    for (size_t i = 0; i < checks.size(); ++i) {
        const CheckList before(checks.begin(), checks.begin() + qsizetype(i));
        if (!marked(before, checks[i]->dailyID(), checks[i]->day())) ++count;
    }
    return count;
}

// Leftovers are open tasks whose day lies before the start of asOf's week. Undated tasks are
// judged by when they were listed. The result is stable-sorted by priorityOrder.
TaskList leftovers(const TaskList& tasks, const QDateTime& asOf, int weekStart) {
    const QDateTime start = weekInterval(asOf, weekStart).start;
    TaskList result;
    for (const TaskPtr& task : tasks) {
        if (!task->isOpen()) continue;
        const auto day = task->day();
        if (day ? isBefore(*day, start) : isBefore(task->listedAt(), start)) result.push_back(task);
    }
    std::stable_sort(result.begin(), result.end(), priorityOrder);
    return result;
}

// Open tasks dated from the week start up to, but not including, to are moved onto to. Tasks
// before the week start stay where they are. The tasks are changed in place.
void carryOver(const TaskList& tasks, const QDateTime& to, int weekStart) {
    const QDateTime start = weekInterval(to, weekStart).start;
    for (const TaskPtr& task : tasks) {
        if (!task->isOpen()) continue;
        const auto day = task->day();
        if (day && compareInstants(start, *day) <= 0 && isBefore(*day, to)) task->setDay(to);
    }
}

// The result holds tasks dated at exactly that instant and not dropped, stable-sorted by
// dayListOrder.
TaskList tasksOn(const QDateTime& on, const TaskList& in) {
    TaskList result;
    for (const TaskPtr& task : in) {
        const auto day = task->day();
        if (day && sameInstant(*day, on) && !task->droppedAt()) result.push_back(task);
    }
    std::stable_sort(result.begin(), result.end(), dayListOrder);
    return result;
}

// Every task after the first of its id, the kept one being the earliest listed (then the
// smallest name, then the first in the list), groups in the order of their first task.
TaskList duplicates(const TaskList& in, const SharedName& name) {
    // order records the first appearance of each id, since QHash iteration order cannot give the
    // group order the comment above asks for.
    std::vector<QUuid> order;
    QHash<QUuid, TaskList> groups;
    for (const TaskPtr& task : in) {
        if (!groups.contains(task->id())) order.push_back(task->id());
        groups[task->id()].push_back(task);
    }
    TaskList result;
    for (const QUuid& id : order) {
        TaskList group = groups[id];
        if (group.size() < 2) continue;
        std::stable_sort(group.begin(), group.end(), listedOrder);
        size_t keep = 0;
        // The scan only goes through tasks tied with the first on listedOrder, and only when a
        // name function is given. A non-empty name beats an empty one; otherwise the strictly
        // smaller name wins, so equal names keep the earliest. For example, names "", "2", "1"
        // with one listed time keep the third.
        for (size_t i = 1; name && i < group.size() && !listedOrder(group[0], group[i]); ++i) {
            const QString a = name(*group[i]);
            const QString b = name(*group[keep]);
            if (a.isEmpty() != b.isEmpty() ? b.isEmpty() : a < b) keep = i;
        }
        // rotate brings the kept task to the front while the others keep their order, so
        // everything after the front is reported.
        std::rotate(group.begin(), group.begin() + qsizetype(keep),
                    group.begin() + qsizetype(keep) + 1);
        result.insert(result.end(), group.begin() + 1, group.end());
    }
    return result;
}

// Only tasks dated within the interval count. Each follow-up adds to the follow-up counts, done or
// waiting by its state. An undone follow-up is left out of planned, while a done one counts as
// planned and finished. The average priority is set only when something is finished, so nothing is
// divided by zero.
WeekStats weekStats(const TaskList& tasks, const DateInterval& in) {
    WeekStats stats;
    qint64 sum = 0;
    for (const TaskPtr& task : tasks) {
        const auto day = task->day();
        if (!day || !in.contains(*day)) continue;
        const bool followUp = isFollowUpTitle(task->title());
        const bool done = task->isDone();
        if (followUp) {
            ++stats.followUps;
            stats.followUpsDone += done;
            stats.followUpsWaiting += task->isOpen();
        }
        if (followUp && !done) continue;
        ++stats.planned;
        if (done) {
            ++stats.finished;
            sum += task->priority();
        }
    }
    if (stats.finished > 0) stats.avgPriority = double(sum) / double(stats.finished);
    return stats;
}

// The result is nullopt when no daily is due on that day; otherwise it is all done, or the number
// of due dailies still unmarked.
std::optional<DailyBadge> dailyBadge(const DailyList& dailies, const CheckList& checks,
                                     const QDateTime& on) {
    const DailyList due = dueDailies(on, dailies);
    if (due.empty()) return std::nullopt;
    qint64 open = 0;
    for (const DailyPtr& daily : due)
        if (!marked(checks, daily->id(), on)) ++open;
    return open == 0 ? DailyBadge::allDone() : DailyBadge::left(open);
}

} // namespace plain

namespace {

// How one random history is drawn.
struct Shape {
    QDate today;
    QTime todayAt;           // the time of "today" (a start of day when null)
    bool todayInUtc = false; // today held as a UTC date
    int foreignShare = 0;    // percent of days stored as another zone's midnight or spec
    int gapShare = 0;        // percent of due days without a mark
    int repeatShare = 0;     // percent of marks and tasks repeated (same day, same id)
};

// The forms one local date can take in a record.
QDateTime dayAs(const QDate& date, int form) {
    // The New York zone is built once, then shared by every draw and probe.
    static const QTimeZone newYork("America/New_York");
    switch (form) {
    case 0:
        return startOfDay(date);
    case 1:
        return startOfDay(date).toUTC(); // same instant
    case 2:
        return QDateTime(date, QTime(0, 0), newYork).toLocalTime(); // another zone's day
    case 3:
        return QDateTime(date, QTime(0, 0), newYork);
    case 4:
        return QDateTime(date, QTime(12, 0));
    default:
        return QDateTime();
    }
}

// names maps a record, by its address, to the name used to break ties among duplicates.
struct History {
    TaskList tasks;
    DailyList dailies;
    CheckList checks;
    QDateTime today;
    std::function<QString(const Record&)> names;
};

// mt19937 seeded with seed makes each history reproducible, so two draws with one seed give equal
// but separate tasks. form is 0 unless the foreign share hits; then it is 1 to 4, or 1 to 5 with a
// 5% chance, and form 5 is an invalid date.
History draw(const Shape& shape, unsigned seed) {
    std::mt19937 rng(seed);
    const auto percent = [&](int p) { return int(rng() % 100) < p; };
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const auto form = [&] {
        if (!percent(shape.foreignShare)) return 0;
        return 1 + pick(percent(5) ? 5 : 4); // now and then no date at all
    };
    History h;
    h.today =
        shape.todayAt.isValid() ? QDateTime(shape.today, shape.todayAt) : startOfDay(shape.today);
    if (shape.todayInUtc) h.today = h.today.toUTC();
    // Dates run over the 30 days before today. someDate picks 0 to 33 days on, so up to three days
    // after today.
    const QDate first = shape.today.addDays(-30);
    const auto someDate = [&] { return first.addDays(pick(34)); };

    for (int i = 0; i < 30; ++i) {
        const bool followUp = percent(20);
        const QString title = (followUp ? followUpPrefix : QString()) + QString::number(i);
        const QDate date = someDate();
        const std::optional<QDateTime> day =
            percent(85) ? std::optional(dayAs(date, form())) : std::nullopt;
        const QDateTime listed = QDateTime(first.addDays(pick(36)), QTime(pick(24), 0));
        auto task = std::make_shared<TodoTask>(title, 1 + pick(10), day, listed);
        // Most first days lie 1 to 5 days before the day. The rarer line below sets one two days
        // after it, which exercises the reversed span.
        if (day && percent(40)) task->setFirstDay(dayAs(date.addDays(-1 - pick(5)), form()));
        if (day && percent(5)) task->setFirstDay(dayAs(date.addDays(2), form()));
        // Each task ends up completed, dropped, or left open, all one day after it was listed.
        if (percent(50))
            task->setCompletedAt(listed.addDays(1));
        else if (percent(20))
            task->setDroppedAt(listed.addDays(1));
        // A repeat takes the id of a random earlier task, and half the time its listed time too.
        // That creates ties that only the name rule can break.
        if (!h.tasks.empty() && percent(shape.repeatShare)) {
            const TaskPtr& twin = h.tasks[size_t(pick(int(h.tasks.size())))];
            task->setId(twin->id());
            if (percent(50)) task->setListedAt(twin->listedAt());
        }
        h.tasks.push_back(task);
    }
    QHash<const Record*, QString> names;
    for (const TaskPtr& task : h.tasks)
        if (percent(70)) names.insert(task.get(), QString::number(pick(4)));
    h.names = [names](const Record& r) { return names.value(&r); };

    for (int i = 0; i < 4; ++i) {
        // One daily in ten is built through FromStore. The others are titled "d", with index i and
        // a creation time inside the window.
        auto daily = percent(10) ? std::make_shared<DailyTask>(DailyTask::FromStore{})
                                 : std::make_shared<DailyTask>(
                                       QStringLiteral("d"), i,
                                       QDateTime(first.addDays(pick(32)), QTime(pick(24), 0)));
        // 127 sets all seven weekday bits; otherwise any mask from 0 to 127 is drawn, the empty
        // one included.
        daily->setWeekdays(percent(50) ? 127 : pick(128));
        h.dailies.push_back(daily);
    }
    // Marks run through tomorrow, so some lie after today, and a gap share leaves some due days
    // unmarked.
    for (QDate date = first; date <= shape.today.addDays(1); date = date.addDays(1)) {
        for (const DailyPtr& daily : h.dailies) {
            if (percent(shape.gapShare)) continue;
            const QDateTime on = dayAs(date, form());
            h.checks.push_back(std::make_shared<DailyCheck>(daily->id(), on));
            if (percent(shape.repeatShare))
                h.checks.push_back(std::make_shared<DailyCheck>(daily->id(), on));
        }
    }
    // Shuffling with rng keeps the store order reproducible for the seed.
    std::shuffle(h.checks.begin(), h.checks.end(), rng); // any store order
    // A mark for an id no daily has, stored at today itself, must be ignored by every rule.
    h.checks.push_back(std::make_shared<DailyCheck>(QUuid::createUuid(), h.today));
    return h;
}

// Names the seed of a history whose check failed.
struct SeedOnFailure {
    unsigned seed;
    // The guard is destroyed when a loop pass ends, including the early return of a failing
    // QCOMPARE, so the failing seed is logged.
    ~SeedOnFailure() {
        if (QTest::currentTestFailed()) qWarning("history of seed %u", seed);
    }
};

} // namespace

namespace QTest {
// QTest prints a TaskStreak as "(current, best)" when a streak comparison fails.
template <> inline char* toString(const quillet::TaskStreak& s) {
    return qstrdup(
        QByteArray("(" + QByteArray::number(s.current) + ", " + QByteArray::number(s.best) + ")"));
}
} // namespace QTest

// Registering Shape lets it serve as a data column for addColumn and QFETCH.
Q_DECLARE_METATYPE(Shape)

class RuleWalksTest : public QObject {
    Q_OBJECT

private slots:
    void walksMatchTheirDefinitions_data() {
        QTest::addColumn<Shape>("shape");
        const QDate monday(2024, 10, 28); // the day after the clocks went back
        // Shape fields are given in order: today, time of today, UTC flag, foreign share, gap
        // share, repeat share.
        QTest::newRow("starts of days") << Shape{monday, {}, false, 0, 0, 0};
        QTest::newRow("gaps") << Shape{monday, {}, false, 0, 30, 0};
        QTest::newRow("repeated marks and ids") << Shape{monday, {}, false, 0, 10, 30};
        QTest::newRow("days stored in another zone") << Shape{monday, {}, false, 40, 10, 10};
        QTest::newRow("today at noon") << Shape{monday, QTime(12, 0), false, 20, 10, 10};
        QTest::newRow("today in UTC") << Shape{monday, {}, true, 20, 10, 10};
        QTest::newRow("spring clock change") << Shape{QDate(2024, 4, 2), {}, false, 20, 20, 10};
        QTest::newRow("week boundary: today the planning day")
            << Shape{QDate(2024, 11, 3), {}, false, 20, 20, 10};
        QTest::newRow("week boundary: today its last day")
            << Shape{QDate(2024, 11, 2), {}, false, 20, 20, 10};
    }
    void walksMatchTheirDefinitions() {
        QFETCH(Shape, shape);
        // Forty seeds per row compare each rule with its plain definition on the same history.
        for (unsigned seed = 1; seed <= 40; ++seed) {
            const SeedOnFailure guard{seed};
            const History h = draw(shape, seed);
            const QDateTime& today = h.today;

            QCOMPARE(taskStreak(h.tasks, today), plain::taskStreak(h.tasks, today));

            // doneKeys and a set filled one mark at a time must both collapse to the distinct
            // marks counted by the quadratic scan.
            const DailyKeySet done = doneKeys(h.checks);
            DailyKeySet inserted;
            for (const CheckPtr& check : h.checks)
                inserted.insert({check->dailyID(), check->day()});
            QCOMPARE(done.size(), plain::distinctMarks(h.checks));
            QCOMPARE(inserted.size(), done.size());
            for (const DailyPtr& daily : h.dailies) {
                QCOMPARE(dailyStreak(*daily, done, today),
                         plain::dailyStreak(*daily, h.checks, today));
                QCOMPARE(dailyStreak(*daily, inserted, today),
                         plain::dailyStreak(*daily, h.checks, today));
                // Lookups probe from three days before today to one day after, in every form, the
                // invalid form 5 included.
                for (int step = -3; step <= 1; ++step)
                    for (int form = 0; form < 6; ++form) {
                        const QDateTime on = dayAs(localDate(today).addDays(step), form);
                        const bool want = plain::marked(h.checks, daily->id(), on);
                        QCOMPARE(done.contains({daily->id(), on}), want);
                        QCOMPARE(inserted.contains({daily->id(), on}), want);
                    }
            }
            QCOMPARE(allDailiesStreak(h.dailies, done, today),
                     plain::allDailiesStreak(h.dailies, h.checks, today));
            QCOMPARE(dailyBadge(h.dailies, h.checks, today),
                     plain::dailyBadge(h.dailies, h.checks, today));

            // Every stored week start, 1 to 7, moves the week boundaries that leftovers, day lists
            // and week stats depend on.
            for (int weekStart = 1; weekStart <= 7; ++weekStart) {
                const TaskList left = plain::leftovers(h.tasks, today, weekStart);
                QCOMPARE(leftovers(h.tasks, today, weekStart), left);
                const DayLists lists = dayLists(h.tasks, today, weekStart);
                QCOMPARE(lists.leftovers, left);
                QCOMPARE(lists.todaysTasks, plain::tasksOn(today, h.tasks));
                const DateInterval week = weekInterval(today, weekStart);
                // QVERIFY is used here because no toString exists for WeekStats.
                QVERIFY(weekStats(h.tasks, week) == plain::weekStats(h.tasks, week));
                const DayList days = workDays(week);
                const std::vector<TaskList> onDays = tasksOnDays(days, h.tasks);
                for (size_t i = 0; i < days.size(); ++i)
                    QCOMPARE(onDays[i], plain::tasksOn(days[i], h.tasks));
            }
            QCOMPARE(tasks(today, h.tasks), plain::tasksOn(today, h.tasks));
            QCOMPARE(duplicates(h.tasks, h.names), plain::duplicates(h.tasks, h.names));
            // Without a name function, the plain version is given an empty one, which keeps the
            // first listed task of each group.
            QCOMPARE(duplicates(h.tasks), plain::duplicates(h.tasks, {}));

            // The carry-over on two draws of the same history (it changes the tasks).
            const History twin = draw(shape, seed);
            // carryOver changes the tasks, so it runs after every other check. Its twin draw
            // equals h but shares no task, and the week start varies with the seed.
            const int weekStart = 1 + int(seed % 7);
            carryOver(h.tasks, today, weekStart);
            plain::carryOver(twin.tasks, today, weekStart);
            // The twin holds the same tasks in the same order, so days can be compared position by
            // position.
            for (size_t i = 0; i < h.tasks.size(); ++i)
                QCOMPARE(h.tasks[i]->day(), twin.tasks[i]->day());
        }
    }
};

QUILLET_CORE_TEST_MAIN(RuleWalksTest)
#include "test_rule_walks.moc"
