/*
 * Converts tabs to and from stored numbers, and to titles and dock symbol names, which are read
 * from arrays indexed by the raw value.
 */
#include "shell/tab.h"

namespace quillet {

std::optional<Tab> tabFromRaw(qint64 raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return Tab(raw);
}

QString title(Tab tab) {
    static const char* const titles[] = {"Today", "Week", "Overview", "Daily"};
    // Both arrays follow the enum's order: raw value 2 gives "Overview" and "chart.bar.fill".
    return QString::fromLatin1(titles[rawValue(tab)]);
}

QString symbol(Tab tab) {
    static const char* const symbols[] = {"sun.max.fill", "calendar", "chart.bar.fill", "repeat"};
    return QString::fromLatin1(symbols[rawValue(tab)]);
}

std::vector<Tab> shownTabs(bool dailyOn) {
    if (dailyOn) return {Tab::daily, Tab::today, Tab::week, Tab::overview};
    return {Tab::today, Tab::week, Tab::overview};
}

} // namespace quillet
