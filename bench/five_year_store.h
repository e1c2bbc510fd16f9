#pragma once
// The histories the benchmarks measure, ending on the day the bench runs. "five-year" is five
// years of use: 15,000 tasks, 10 dailies and 18,000 checks; "50k" is 50,000 tasks, 30 dailies
// and 60,000 checks over the same span. Tasks run evenly over about five years up to today;
// a fifth are unplanned. Tasks of earlier weeks are closed (nine in ten done, the rest
// dropped) but for the last six, which are this week's leftovers; this week's tasks before
// today are two thirds done, today's are open. Each daily has a check on each of the last
// days, up to today.
#include "model/model_context.h"
#include "model/week_rules.h"
#include <QDate>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quillet::bench {

struct HistorySize {
    const char* name;
    int tasks;
    int dailies;
    int checks;
};

inline constexpr HistorySize fiveYears{"five-year", 15000, 10, 18000};
inline constexpr HistorySize fiftyK{"50k", 50000, 30, 60000};
// Days the tasks are spread over (15,000 tasks at eight a day).
inline constexpr int historyDays = 1875;
// Open tasks left from earlier weeks: what the review shows at launch.
inline constexpr int leftoverCount = 6;
// The planning week starts on Sunday, as it does by default.
inline constexpr int benchWeekStart = 1;

// The sizes named on the command line ("five-year", "50k"); five-year when none is named.
// Prints the accepted names and ends the process on an unknown one.
inline std::vector<HistorySize> sizesFromArgs(int argc, char** argv) {
    std::vector<HistorySize> sizes;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], fiveYears.name))
            sizes.push_back(fiveYears);
        else if (!std::strcmp(argv[i], fiftyK.name))
            sizes.push_back(fiftyK);
        else {
            std::fprintf(stderr, "usage: %s [five-year] [50k]\n", argv[0]);
            std::exit(2);
        }
    }
    if (sizes.empty()) sizes.push_back(fiveYears);
    return sizes;
}

inline void printSize(const HistorySize& size) {
    std::printf("== %s: %d tasks, %d dailies, %d checks, ending %s\n", size.name, size.tasks,
                size.dailies, size.checks, qPrintable(QDate::currentDate().toString(Qt::ISODate)));
}

// Inserts the history of `size` ending on `today` into the context and saves it.
inline void fillHistory(ModelContext& context, const HistorySize& size,
                        const QDate& today = QDate::currentDate()) {
    const QDate first = today.addDays(1 - historyDays);
    const QDate weekStart = weekInterval(today.startOfDay(), benchWeekStart).start.date();
    // The index of the last task listed before this week: the leftovers end there.
    int lastBefore = -1;
    for (int i = 0; i < size.tasks; ++i)
        if (first.addDays(qint64(i) * historyDays / size.tasks) < weekStart) lastBefore = i;
    for (int i = 0; i < size.tasks; ++i) {
        const QDate date = first.addDays(qint64(i) * historyDays / size.tasks);
        const QDateTime day = date.startOfDay();
        const bool planned = i % 5 != 0;
        // Listed up to a day and a half before its day.
        const QDateTime listed = day.addSecs(-3600 * qint64(i % 36));
        auto task = std::make_shared<TodoTask>(QStringLiteral("Task number %1").arg(i), i % 10 + 1,
                                               planned ? std::optional(day) : std::nullopt, listed);
        if (date < weekStart) {
            if (i > lastBefore - leftoverCount) {
                // left open
            } else if (i % 10 == 7) {
                task->setDroppedAt(day.addSecs(3600 * 20));
            } else {
                task->setCompletedAt(day.addSecs(3600 * 17));
            }
        } else if (date < today && i % 3) {
            task->setCompletedAt(day.addSecs(3600 * 17));
        }
        context.insert(task);
    }
    DailyList dailies;
    const QDateTime created = first.startOfDay().addSecs(3600 * 9);
    for (int i = 0; i < size.dailies; ++i) {
        dailies.push_back(
            std::make_shared<DailyTask>(QStringLiteral("Daily %1").arg(i), i, created));
        context.insert(dailies.back());
    }
    const int checkDays = (size.checks + size.dailies - 1) / size.dailies;
    const QDate firstCheck = today.addDays(1 - checkDays);
    for (int i = 0; i < size.checks; ++i)
        context.insert(
            std::make_shared<DailyCheck>(dailies[size_t(i % size.dailies)]->id(),
                                         firstCheck.addDays(i / size.dailies).startOfDay()));
    context.save();
}

// Five years of use, ending today.
inline void fillFiveYears(ModelContext& context) {
    fillHistory(context, fiveYears);
}

} // namespace quillet::bench
