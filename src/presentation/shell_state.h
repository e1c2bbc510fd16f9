#pragma once
#include "model/daily_rules.h"
#include "model/model_context.h"
#include <functional>

namespace quillet {

// What the root view hands down on every evaluation: the live lists (the records themselves,
// not copies) and the values derived from them.
struct ShellState {
    TaskList tasks;
    QDateTime today;
    DailyList dailies;
    CheckList checks;
    std::optional<DailyBadge> dailyBadge;
    bool dailyOn = false;
};

// The actions a page may call on the shell.
struct ShellActions {
    std::function<void()> newItem;
    std::function<void()> spreadWeek;
    std::function<void()> replanWeek;
    // Plays the bloom (true) or the one-note ding (false).
    std::function<void(bool bloom)> chime;
};

} // namespace quillet
