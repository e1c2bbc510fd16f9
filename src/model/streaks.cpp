#include "model/streaks.h"
#include "model/planning.h"
#include "model/record_scan.h"
#include <algorithm>
#include <limits>
#include <unordered_map>

namespace quillet {

namespace {

// The marks of the days a task streak counts, by local date. Nearly every mark is on the start
// of its day; marks on other instants (days stored in another zone) are kept apart, each
// instant once. A day's value is good unless a mark on it was missed.
class DayMarks {
public:
    void mark(const QDateTime& at, bool good) {
        Day& day = dayOf(localDateOf(at).toJulianDay());
        if (at == day.start) { // the same instant
            day.startMarked = true;
            day.startGood = day.startGood && good;
            return;
        }
        for (auto& [other, ok] : day.others) {
            if (sameInstant(other, at)) {
                ok = ok && good;
                return;
            }
        }
        day.others.emplace_back(at, good);
    }
    // Marks the starts of the days after the one of `from` that begin before `to`, as missed.
    // Only the run of days is noted: the days themselves are found in upTo, as few as tell the
    // same streaks, so dates however far apart cost no more than near ones.
    void markMissedAfter(const QDateTime& from, const QDateTime& to) {
        const qint64 first = localDateOf(from).toJulianDay() + 1;
        const qint64 toDay = localDateOf(to).toJulianDay();
        const qint64 last = toDay - (isBefore(dayOf(toDay).start, to) ? 0 : 1);
        if (first <= last) missed_.emplace_back(first, last);
    }
    // Every marked instant up to `last` (inclusive) with its value, earliest first. Of a run of
    // missed days only some stand for it: a streak counts good days, so a run of missed days
    // in a row breaks it as one missed day does. Kept are the run's first day, each day of it
    // with marks of its own, and the day after each of those.
    std::vector<std::pair<QDateTime, bool>> upTo(const QDateTime& last) {
        const QDate lastDate = localDateOf(last);
        markMissedRuns(lastDate.isValid() ? lastDate.toJulianDay()
                                          : std::numeric_limits<qint64>::max());
        std::vector<const std::pair<const qint64, Day>*> ordered;
        ordered.reserve(days_.size());
        for (const auto& entry : days_)
            ordered.push_back(&entry);
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto* a, const auto* b) { return a->first < b->first; });
        const InstantProbe end(last);
        std::vector<std::pair<QDateTime, bool>> result;
        result.reserve(ordered.size());
        for (const auto* entry : ordered) {
            const Day& day = entry->second;
            if (day.startMarked && end.compare(day.start) <= 0)
                result.emplace_back(day.start, day.startGood);
            if (day.others.empty()) continue;
            // Later instants of the same day follow its start, in the order of time.
            auto others = day.others;
            std::sort(others.begin(), others.end(),
                      [](const auto& a, const auto& b) { return isBefore(a.first, b.first); });
            for (const auto& other : others)
                if (end.compare(other.first) <= 0) result.push_back(other);
        }
        return result;
    }

private:
    struct Day {
        QDateTime start;
        bool startMarked = false;
        bool startGood = true;
        std::vector<std::pair<QDateTime, bool>> others;
    };
    void markMissed(qint64 julianDay) {
        Day& day = dayOf(julianDay);
        day.startMarked = true;
        day.startGood = false;
    }
    // Marks what stands for the runs of missed days up to `lastDay` (see upTo).
    void markMissedRuns(qint64 lastDay) {
        std::vector<qint64> marked;
        marked.reserve(days_.size());
        for (const auto& entry : days_)
            marked.push_back(entry.first);
        std::sort(marked.begin(), marked.end());
        std::sort(missed_.begin(), missed_.end());
        const auto markRun = [&](qint64 first, qint64 last) {
            last = std::min(last, lastDay);
            if (first > last) return;
            markMissed(first);
            const auto end = std::upper_bound(marked.begin(), marked.end(), last);
            for (auto at = std::lower_bound(marked.begin(), marked.end(), first); at != end; ++at) {
                markMissed(*at);
                if (*at < last) markMissed(*at + 1);
            }
        };
        for (size_t i = 0; i < missed_.size();) {
            auto [first, last] = missed_[i];
            for (++i; i < missed_.size() && missed_[i].first <= last + 1; ++i)
                last = std::max(last, missed_[i].second);
            markRun(first, last);
        }
        missed_.clear();
    }
    Day& dayOf(qint64 julianDay) {
        auto [entry, inserted] = days_.try_emplace(julianDay);
        if (inserted) entry->second.start = startOfDay(QDate::fromJulianDay(julianDay));
        return entry->second;
    }
    std::unordered_map<qint64, Day> days_;
    std::vector<std::pair<qint64, qint64>> missed_; // runs of missed days, first and last
};

} // namespace

TaskStreak taskStreak(const TaskList& tasks, const QDateTime& today) {
    DayMarks marks;
    for (const TaskPtr& task : tasks) {
        const QDateTime* day = dateIn(*task, TodoTask::DayField);
        if (!day) continue;
        const QString* title = textIn(*task, TodoTask::TitleField);
        const bool followUp = title && isFollowUpTitle(*title);
        const bool done = task->isDone();
        if (followUp && !done) continue;
        const QDateTime* firstDay = followUp ? nullptr : dateIn(*task, TodoTask::FirstDayField);
        // Each day from the first day up to the day before the present one is missed.
        const QDateTime& first = firstDay && firstDay->isValid() ? *firstDay : *day;
        if (&first != day && first != *day && isBefore(first, *day)) {
            marks.mark(first, false);
            marks.markMissedAfter(first, *day);
        }
        marks.mark(*day, done);
    }

    const std::vector<std::pair<QDateTime, bool>> days = marks.upTo(today);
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

namespace {

constexpr int daysPerWeek = 7;
constexpr qint64 everyWeekday = 127;

// The calendar weekday (1 Sunday … 7 Saturday) of the day before one of that weekday.
int weekdayBefore(int weekday) {
    return weekday == 1 ? 7 : weekday - 1;
}

// One daily's marked days (ascending), read in step with a walk back over the days.
class MarkedDaysBack {
public:
    MarkedDaysBack(const std::vector<qint64>& days, qint64 before)
        : begin_(days.begin()), at_(std::lower_bound(days.begin(), days.end(), before)) {}
    // Whether `day` is marked; each call asks for a day no later than the one before.
    bool contains(qint64 day) {
        while (at_ != begin_ && *(at_ - 1) > day)
            --at_;
        return at_ != begin_ && *(at_ - 1) == day;
    }

private:
    std::vector<qint64>::const_iterator begin_;
    std::vector<qint64>::const_iterator at_;
};

// A daily as the walk over past days reads it.
struct WalkedDaily {
    qint64 weekdays;
    // Due on the start of a day from this Julian day on; every day without a creation date.
    qint64 firstDay;
    MarkedDaysBack marked;
};

} // namespace

// The walks below visit today first (any instant, taken as it is), then the starts of the days
// before it by Julian day: a start of day lies after the start of a creation day exactly when
// its date does, and the key set holds whether each mark is the start of its day. A walk ends at
// the first due day left undone, so it counts no more days than there are marks and the weeks
// between them: a week with nothing due ends it too, as no earlier day can have anything due
// (a daily that repeats is due once a week from its creation on), however long ago the
// earliest creation date lies.

qint64 allDailiesStreak(const DailyList& dailies, const DailyKeySet& done, const QDateTime& today) {
    // A creation date that was never stored cannot bound the walk; it is left out here.
    QDateTime earliest;
    for (const DailyPtr& daily : dailies) {
        const QDateTime created = startOfDay(daily->createdAt());
        if (created.isValid() && (!earliest.isValid() || isBefore(created, earliest)))
            earliest = created;
    }
    if (!earliest.isValid() || isBefore(today, earliest)) return 0;
    qint64 count = 0;
    {
        bool anyDue = false;
        bool allDone = true;
        for (const DailyPtr& daily : dailies) {
            if (!isDailyDue(*daily, today)) continue;
            anyDue = true;
            if (!done.contains({daily->id(), today})) {
                allDone = false;
                break;
            }
        }
        if (anyDue && allDone) ++count; // an unfinished today does not break the run
    }
    const qint64 todayDay = localDate(today).toJulianDay();
    std::vector<WalkedDaily> walked;
    walked.reserve(dailies.size());
    for (const DailyPtr& daily : dailies) {
        const QDate created = localDate(daily->createdAt());
        walked.push_back(
            {daily->weekdays(),
             created.isValid() ? created.toJulianDay() : std::numeric_limits<qint64>::min(),
             MarkedDaysBack(done.startDaysOf(daily->id()), todayDay)});
    }
    const qint64 last = localDate(earliest).toJulianDay();
    int weekday = weekdayBefore(calendarWeekday(localDate(today)));
    int daysWithNoneDue = 0;
    for (qint64 day = todayDay - 1; day >= last; --day, weekday = weekdayBefore(weekday)) {
        const qint64 bit = weekdayBit(weekday);
        bool anyDue = false;
        bool allDone = true;
        for (WalkedDaily& daily : walked) {
            if (!(daily.weekdays & bit) || daily.firstDay > day) continue;
            anyDue = true;
            if (!daily.marked.contains(day)) {
                allDone = false;
                break;
            }
        }
        if (!anyDue) {
            if (++daysWithNoneDue == daysPerWeek) return count;
            continue;
        }
        daysWithNoneDue = 0;
        if (!allDone) return count;
        ++count;
    }
    return count;
}

qint64 dailyStreak(const DailyTask& daily, const DailyKeySet& done, const QDateTime& today) {
    if (!daily.createdAt().isValid()) return 0; // nothing bounds the walk
    const QDateTime created = startOfDay(daily.createdAt());
    if (isBefore(today, created)) return 0;
    const QUuid id = daily.id();
    const qint64 weekdays = daily.weekdays();
    if (!(weekdays & everyWeekday)) return 0; // never due
    int weekday = calendarWeekday(localDate(today));
    // An unfinished today does not break the run.
    qint64 count = (weekdays & weekdayBit(weekday)) && done.contains({id, today}) ? 1 : 0;
    const qint64 last = localDate(created).toJulianDay();
    const qint64 todayDay = localDate(today).toJulianDay();
    MarkedDaysBack marked(done.startDaysOf(id), todayDay);
    weekday = weekdayBefore(weekday);
    for (qint64 day = todayDay - 1; day >= last; --day, weekday = weekdayBefore(weekday)) {
        if (!(weekdays & weekdayBit(weekday))) continue;
        if (!marked.contains(day)) return count;
        ++count;
    }
    return count;
}

} // namespace quillet
