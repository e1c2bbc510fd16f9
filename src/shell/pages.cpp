/*
 * Maps each tab to a newly made page, passing `parent` on to that view's constructor.
 */
#include "shell/pages.h"
#include "shell/placeholder_page.h"
#include "views/insight/daily_view.h"
#include "views/insight/overview_view.h"
#include "views/plan/today_view.h"
#include "views/plan/week_view.h"

namespace quillet {

TabPage* makePage(Tab tab, QWidget* parent) {
    switch (tab) {
    case Tab::today:
        return new TodayView(parent);
    case Tab::week:
        return new WeekView(parent);
    case Tab::overview:
        return new OverviewView(parent);
    case Tab::daily:
        return new DailyView(parent);
    }
    // Only a Tab value that no case names gets here, and it gets a page showing just its header.
    return new PlaceholderPage(tab, parent);
}

} // namespace quillet
