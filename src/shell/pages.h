#pragma once
#include "shell/tab.h"
#include "views/tab_page.h"

namespace quillet {

// A new page for `tab`: the one place that says which view each tab shows.
TabPage* makePage(Tab tab, QWidget* parent = nullptr);

} // namespace quillet
