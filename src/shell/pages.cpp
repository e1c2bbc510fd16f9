#include "shell/pages.h"
#include "shell/placeholder_page.h"
#include "views/plan/week_view.h"

namespace quillet {

TabPage* makePage(Tab tab, QWidget* parent) {
    switch (tab) {
    case Tab::today:
        return new PlaceholderPage(tab, parent);
    case Tab::week:
        return new WeekView(parent);
    case Tab::overview:
        return new PlaceholderPage(tab, parent);
    case Tab::daily:
        return new PlaceholderPage(tab, parent);
    }
    return new PlaceholderPage(tab, parent);
}

} // namespace quillet
