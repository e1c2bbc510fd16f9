#pragma once
#include "shell/tab.h"
#include <QString>
#include <functional>
#include <optional>

namespace quillet {

// A titled action that a window publishes for the menu.
struct ShellAction {
    QString title;
    std::function<void()> run;
};

// What the focused main window publishes for the menu; everything absent when none is focused.
struct FocusedValues {
    std::optional<Tab> tab;
    std::function<void(Tab)> setTab;
    std::optional<ShellAction> newTask;
    std::optional<ShellAction> spreadWeek;
    std::optional<ShellAction> replanWeek;
};

} // namespace quillet
