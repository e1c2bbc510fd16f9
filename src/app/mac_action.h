#pragma once
#include "app/mac_tab.h"
#include <QString>
#include <functional>
#include <optional>

namespace quillet {

// A titled action that a window publishes for the menu.
struct MacAction {
    QString title;
    std::function<void()> run;
};

// What the focused main window publishes for the menu; everything absent when none is focused.
struct FocusedValues {
    std::optional<MacTab> macTab;
    std::function<void(MacTab)> setTab;
    std::optional<MacAction> newTask;
    std::optional<MacAction> spreadWeek;
    std::optional<MacAction> replanWeek;
};

} // namespace quillet
