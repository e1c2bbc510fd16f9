#pragma once
#include "model/daily_rules.h"
#include "model/model_context.h"
#include <functional>

namespace quillet {

// What the planner hands down on every evaluation: the live lists (the records themselves,
// not copies) and the values derived from them.
struct ShellState {
    TaskList tasks;
    QDateTime today;
    DailyList dailies;
    CheckList checks;
    std::optional<DailyBadge> dailyBadge;
    bool dailyOn = false;
    // The planning day the week rules take: 1 (Sunday) … 7 (Saturday).
    int weekStart = 1;
    // The open tasks left from before this week, highest priority first.
    TaskList leftovers;
    // The tasks on today that are not dropped, done ones included.
    TaskList todaysTasks;
};

// The actions a page may call on the shell.
struct ShellActions {
    std::function<void()> newItem;
    std::function<void()> spreadWeek;
    std::function<void()> replanWeek;
};

} // namespace quillet
