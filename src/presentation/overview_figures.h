#pragma once
#include "model/streaks.h"
#include "model/week_stats.h"
#include <QString>
#include <vector>

namespace quillet {

// One work day of the by-day chart: its done and open tasks.
struct DayRecord {
    QDateTime day;
    qint64 done = 0;
    qint64 open = 0;
    bool operator==(const DayRecord& other) const {
        return sameInstant(day, other.day) && done == other.done && open == other.open;
    }
};

// The day's figures from `onDay`, the tasks planned exactly on `day` and not dropped (see
// tasksOnDays): without the open follow-ups (a completed follow-up counts as done), split into
// done and open.
DayRecord dayRecord(const QDateTime& day, const TaskList& onDay);

// Everything the Overview shows for one week, derived from the whole task list. Nothing here
// depends on whether the page is on screen.
struct OverviewFigures {
    int offset = 0;         // the shown week relative to the current one; never above 0
    DateInterval shownWeek; // the planning week `offset` weeks from today's
    WeekStats shownStats;   // its statistics
    DateInterval previousWeek;
    WeekStats previousStats;       // of the week before the shown one
    TaskStreak streak;             // the same for every week
    std::vector<DayRecord> perDay; // the shown week's six work days
    bool canGoBack = false;        // the shown week starts after the earliest planned day's week
    bool canGoForward = false;

    // finished / planned, or 0 while the page is off screen or nothing was planned.
    double progress(bool shown) const;
};

// The figures of the week `offset` weeks from today's (0 this week, -1 the week before …), with
// the week starting on `weekStart` (1 Sunday … 7 Saturday).
OverviewFigures overviewFigures(const TaskList& tasks, const QDateTime& today, int offset,
                                int weekStart);

// The texts of the page. Counts are plain digits; every placeholder is the en dash alone.

// The change in finished tasks against the week before: "–" when that week planned nothing,
// "+2" for more, "0" for the same, "-2" for fewer.
QString deltaText(const WeekStats& shown, const WeekStats& previous);
// "This week", "Last week", else "Week of " and the week's start, abbreviated month and day in
// the user's locale ("Week of Feb 15", "Week of 15. Feb.").
QString weekTitle(int offset, const DateInterval& week);
// The seven days of the week as abbreviated month and day: "Mar 1 – Mar 7".
QString weekRangeText(const DateInterval& week);
// "3 of 5 tasks" (finished of planned).
QString countText(const WeekStats& stats);
// The average priority of the finished tasks with one fraction digit in the user's locale
// ("6.5", "7.0"), or "–" when none was finished.
QString averagePriorityText(const WeekStats& stats);
// "Day streak" for exactly one day, else "Days streak".
QString streakLabel(qint64 current);
// "2 of 3" follow-ups closed, or "–" when the week has none.
QString followUpsClosedText(const WeekStats& stats);

} // namespace quillet
