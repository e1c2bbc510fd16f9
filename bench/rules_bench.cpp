// Times the rules that run on every evaluation of the window over a history of each size named
// on the command line (five-year by default: 15,000 tasks, 10 dailies and 18,000 checks; or
// 50k: 50,000 tasks, 30 dailies, 60,000 checks), held in memory and ending today.
#include "bench_timing.h"
#include "five_year_store.h"
#include "model/daily_rules.h"
#include "model/local_zone.h"
#include "model/planning.h"
#include "model/store_date.h"
#include "model/streaks.h"
#include "model/week_stats.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

using namespace quillet;
using bench::medianMs;
using bench::report;

namespace {

// Holds the three lists that the rule functions take. makeHistory fills it once per size, and
// benchSize only reads it afterwards.
struct History {
    TaskList tasks;
    DailyList dailies;
    CheckList checks;
};

// A date as it comes back from the store file.
QDateTime stored(const QDateTime& date) {
    // Sends the date through the store's seconds form and back, so the rules get dates with the
    // precision a loaded store would give. It dereferences the optional that fromStoreSeconds
    // returns.
    return *fromStoreSeconds(toStoreSeconds(date));
}

History makeHistory(const QDate& today, const bench::HistorySize& size) {
    History h;
    // A fixed seed makes every run build the same history, so figures from different runs can be
    // compared.
    std::mt19937 rng(20241030);
    const auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; };
    const QDate first = today.addDays(-5 * 365);
    // For example, 5 * 365 = 1825 days back, plus today, gives a span of 1826 days.
    const qint64 span = first.daysTo(today) + 1;
    for (int i = 0; i < size.tasks; ++i) {
        // Spreads tasks evenly and in ascending date order from `first` up to today. For example,
        // 15,000 tasks over 1826 days gives about eight tasks per day, and task 0 falls on
        // `first`.
        const QDate date = first.addDays(qint64(i) * span / size.tasks);
        const QDateTime day = stored(date.startOfDay());
        // The task is listed between 0 and 71 hours before the day it is planned for.
        const QDateTime listed = stored(day.addSecs(-3600 * qint64(rng() % 72)));
        const bool followUp = chance(0.05);
        const bool unplanned = chance(0.01);
        auto task = std::make_shared<TodoTask>(
            (followUp ? followUpPrefix : QString()) + QStringLiteral("Task %1").arg(i),
            qint64(rng() % 10 + 1), unplanned ? std::nullopt : std::optional(day), listed);
        // Only planned tasks can get an earlier first day, one to three days before their date.
        if (!unplanned && chance(0.1))
            task->setFirstDay(stored(date.addDays(-qint64(rng() % 3 + 1)).startOfDay()));
        // Tasks more than a week old are nearly all closed: 99.5% are closed, and of those 91% are
        // completed at 17:00 and the rest dropped at 20:00. Tasks from the last week are completed
        // with a 50% chance.
        const bool past = date < today.addDays(-7);
        if (past) {
            if (chance(0.995)) {
                if (chance(0.91))
                    task->setCompletedAt(stored(day.addSecs(3600 * 17)));
                else
                    task->setDroppedAt(stored(day.addSecs(3600 * 20)));
            }
        } else if (chance(0.5)) {
            task->setCompletedAt(stored(day.addSecs(3600 * 17)));
        }
        h.tasks.push_back(task);
    }
    for (int i = 0; i < size.dailies; ++i) {
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Habit %1").arg(i), i,
                                                 stored(first.startOfDay().addSecs(3600 * 9 + i)));
        // With 10 dailies, i * 10 < 60 holds for i = 0..5, so the first six use 127 and the last
        // four use 62.
        daily->setWeekdays(i * 10 < size.dailies * 6 ? 127 : 62); // six in ten every day
        h.dailies.push_back(daily);
    }
    // Every due day done (the longest walks), plus duplicate marks up to the size's count.
    for (QDate date = first; date <= today; date = date.addDays(1)) {
        const QDateTime day = stored(date.startOfDay());
        for (const DailyPtr& daily : h.dailies)
            if (isDailyDue(*daily, day))
                h.checks.push_back(std::make_shared<DailyCheck>(daily->id(), day));
    }
    // Counts only the marks made by the due-day walk, so the copies below are taken from those
    // marks alone.
    const size_t marks = h.checks.size();
    // Steps through the original marks by 7 modulo their count, copying each one until the size's
    // check count is reached. The marks > 0 test stops a modulo by zero when no daily was ever
    // due. If the walk already made enough marks, nothing is added.
    for (size_t i = 0; marks > 0 && h.checks.size() < size_t(size.checks); i = (i + 7) % marks)
        h.checks.push_back(
            std::make_shared<DailyCheck>(h.checks[i]->dailyID(), h.checks[i]->day()));
    return h;
}

void benchSize(const bench::HistorySize& size) {
    bench::printSize(size);
    const QDate todayDate = QDate::currentDate();
    const int weekStart = 1; // weeks from Sunday
    const QDateTime today = todayDate.startOfDay();
    const History h = makeHistory(todayDate, size);
    std::printf("history: %zu tasks, %zu dailies, %zu checks, TZ=%s\n", h.tasks.size(),
                h.dailies.size(), h.checks.size(), qgetenv("TZ").constData());

    // Each timed call adds its result here, and the total is printed at the end, so every result
    // stays in use.
    size_t sink = 0;
    const double root = medianMs(
        [&] {
            const DayLists lists = dayLists(h.tasks, today, weekStart);
            sink += lists.leftovers.size() + lists.todaysTasks.size();
            sink += dailyBadge(h.dailies, h.checks, today).has_value();
        },
        51);
    report("root view (leftovers, today's tasks, badge)", root, 2);
    std::printf("%-44s %8.3f ms\n", "duplicates (the sweep, when the count moves)",
                medianMs([&] { sink += duplicates(h.tasks).size(); }, 21));
    std::printf(
        "%-44s %8.3f ms\n", "daily and mark copies (their sweep)",
        medianMs(
            [&] { sink += duplicateDailies(h.dailies).size() + duplicateChecks(h.checks).size(); },
            21));
    // The week is worked out once, outside the timing, so only weekStats itself is measured.
    const DateInterval week = weekInterval(today, weekStart);
    std::printf("%-44s %8.3f ms\n", "weekStats",
                medianMs([&] { sink += size_t(weekStats(h.tasks, week).planned); }, 51));
    report("taskStreak", medianMs([&] { sink += size_t(taskStreak(h.tasks, today).best); }, 21),
           10);
    {
        // A task planned first in the year 1, as a file may bring one: the streak's cost must
        // not follow the days since.
        TaskList withYearOne = h.tasks;
        // The task is planned for today, so it takes part in the streak. Only its first day
        // reaches back to the year 1.
        auto ancient = std::make_shared<TodoTask>(QStringLiteral("From long ago"), 5, today, today);
        ancient->setFirstDay(stored(QDate(1, 1, 1).startOfDay()));
        withYearOne.push_back(ancient);
        report("taskStreak, a first day in the year 1",
               medianMs([&] { sink += size_t(taskStreak(withYearOne, today).best); }, 5), 10);
    }
    // Computed once here and reused by every streak call below, so those timings leave out the
    // cost of building it.
    DailyKeySet done;
    std::printf("%-44s %8.3f ms\n", "doneKeys (built once per evaluation)",
                medianMs([&] { done = doneKeys(h.checks); }, 21));
    report("allDailiesStreak",
           medianMs([&] { sink += size_t(allDailiesStreak(h.dailies, done, today)); }, 21), 10);
    report("dailyStreak, every daily",
           medianMs(
               [&] {
                   for (const DailyPtr& d : h.dailies)
                       sink += size_t(dailyStreak(*d, done, today));
               },
               21),
           10);
    {
        // A daily created in the year 1 that is never due, beside the others.
        DailyList withYearOne = h.dailies;
        auto ancient = std::make_shared<DailyTask>(QStringLiteral("From long ago"), 99,
                                                   stored(QDate(1, 1, 1).startOfDay()));
        ancient->setWeekdays(0);
        withYearOne.push_back(ancient);
        report("allDailiesStreak, a daily of the year 1",
               medianMs([&] { sink += size_t(allDailiesStreak(withYearOne, done, today)); }, 5),
               10);
        report("dailyStreak, the daily of the year 1",
               medianMs([&] { sink += size_t(dailyStreak(*ancient, done, today)); }, 5), 10);
    }
    // Prints the streak values next to the timings. dailyStreak on h.dailies.front() needs at
    // least one daily, so a size with zero dailies would read past the end of the list.
    std::printf("(streaks: all dailies %lld, first daily %lld, tasks %lld/%lld; sink %zu)\n",
                allDailiesStreak(h.dailies, done, today),
                dailyStreak(*h.dailies.front(), done, today), taskStreak(h.tasks, today).current,
                taskStreak(h.tasks, today).best, sink);
}

} // namespace

int main(int argc, char** argv) {
    quillet::readLocalZoneOnce(); // as the program does
    QTemporaryDir config;         // keep the user's own settings out of it
    // Set before QCoreApplication is created, so the settings lookups that follow go to the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    for (const bench::HistorySize& size : bench::sizesFromArgs(argc, argv))
        benchSize(size);
    return 0;
}
