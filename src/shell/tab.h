#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace quillet {

// The main tabs, stored by their raw value.
enum class Tab { today = 0, week = 1, overview = 2, daily = 3 };

// The tab for a stored raw value: 0 … 3, nothing for any other value.
std::optional<Tab> tabFromRaw(qint64 raw);
inline int rawValue(Tab tab) {
    return int(tab);
}
// "Today", "Week", "Overview", "Daily".
QString title(Tab tab);
// The symbol name of the tab's dock tile ("sun.max.fill", "calendar", "chart.bar.fill",
// "repeat").
QString symbol(Tab tab);
// The tabs shown by the Go menu and the dock, in order; Daily comes first when dailies are on.
std::vector<Tab> shownTabs(bool dailyOn);

} // namespace quillet
