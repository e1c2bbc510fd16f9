#include "model/streaks.h"
#include "model/planning.h"
#include <algorithm>
#include <unordered_map>

namespace quillet {

TaskStreak taskStreak(const TaskList& tasks, const QDateTime& today) {
    std::unordered_map<QDateTime, bool, InstantHash, SameInstant> good;
    for (const TaskPtr& task : tasks) {
        const auto day = task->day();
        if (!day) continue;
        const bool followUp = isFollowUpTitle(task->title());
        const bool done = task->isDone();
        if (followUp && !done) continue;
        QDateTime s = followUp ? *day : task->firstDay().value_or(*day);
        if (!s.isValid()) s = *day;
        while (isBefore(s, *day)) {
            good[s] = false;
            s = addDays(s, 1);
        }
        auto [slot, inserted] = good.try_emplace(*day, true);
        slot->second = slot->second && done;
    }

    std::vector<std::pair<QDateTime, bool>> days;
    days.reserve(good.size());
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
    for (const auto& [day, ok] : days) {
        run = ok ? run + 1 : 0;
        streak.best = std::max(streak.best, run);
    }
    return streak;
}

qint64 allDailiesStreak(const DailyList& dailies, const DailyKeySet& done, const QDateTime& today) {
    // A creation date that was never stored cannot bound the walk; it is left out here.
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
            if (!done.contains({daily->id(), d})) {
                allDone = false;
                break;
            }
        }
        if (!anyDue) continue;
        if (allDone)
            ++count;
        else if (!sameInstant(d, today))
            return count;
    }
    return count;
}

qint64 dailyStreak(const DailyTask& daily, const DailyKeySet& done, const QDateTime& today) {
    if (!daily.createdAt().isValid()) return 0; // nothing bounds the walk
    const QDateTime created = startOfDay(daily.createdAt());
    qint64 count = 0;
    for (QDateTime d = today; compareInstants(d, created) >= 0; d = addDays(d, -1)) {
        if (!(daily.weekdays() & weekdayBit(calendarWeekday(d)))) continue;
        if (done.contains({daily.id(), d}))
            ++count;
        else if (!sameInstant(d, today))
            return count;
    }
    return count;
}

} // namespace quillet
