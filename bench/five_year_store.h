#pragma once
// Five years of use, as the benchmarks measure it: 15,000 tasks (a fifth unplanned, two thirds
// done), 10 dailies and 18,000 checks, inserted into a context and saved.
#include "model/model_context.h"

namespace quillet::bench {

inline void fillFiveYears(ModelContext& context) {
    const QDate first(2020, 1, 6);
    const QDateTime start(first, QTime(9, 0));
    for (int i = 0; i < 15000; ++i) {
        const QDateTime day = first.addDays(i / 8).startOfDay();
        auto task = std::make_shared<TodoTask>(QStringLiteral("Task number %1").arg(i), i % 10 + 1,
                                               i % 5 ? std::optional<QDateTime>(day) : std::nullopt,
                                               start.addSecs(i * 600));
        if (i % 3) task->setCompletedAt(day.addSecs(3600 * 17));
        context.insert(task);
    }
    DailyList dailies;
    for (int i = 0; i < 10; ++i) {
        dailies.push_back(std::make_shared<DailyTask>(QStringLiteral("Daily %1").arg(i), i, start));
        context.insert(dailies.back());
    }
    for (int i = 0; i < 18000; ++i)
        context.insert(std::make_shared<DailyCheck>(dailies[size_t(i % 10)]->id(),
                                                    first.addDays(i / 10).startOfDay()));
    context.save();
}

} // namespace quillet::bench
