/*
 * Converts between tabs and their raw values 0 to 3, gives each tab's title and symbol by raw
 * value, and lists the tabs to show.
 */
#include "app/mac_tab.h"

namespace quillet {

std::optional<MacTab> macTabFromRaw(qint64 raw) {
    // Anything outside 0 to 3, such as 4 or -1, names no tab.
    if (raw < 0 || raw > 3) return std::nullopt;
    return MacTab(raw);
}

QString title(MacTab tab) {
    static const char* const titles[] = {"Today", "Week", "Overview", "Daily"};
    return QString::fromLatin1(titles[rawValue(tab)]);
}

QString symbol(MacTab tab) {
    static const char* const symbols[] = {"sun.max.fill", "calendar", "chart.bar.fill", "repeat"};
    return QString::fromLatin1(symbols[rawValue(tab)]);
}

std::vector<MacTab> shownTabs(bool dailyOn) {
    if (dailyOn) return {MacTab::daily, MacTab::today, MacTab::week, MacTab::overview};
    return {MacTab::today, MacTab::week, MacTab::overview};
}

} // namespace quillet
