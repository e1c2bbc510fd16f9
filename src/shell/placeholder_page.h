#pragma once
#include "shell/tab.h"
#include "views/tab_page.h"

namespace quillet {

class PageHeader;

// A tab page with its header only, for tabs whose content is not there yet.
class PlaceholderPage : public TabPage {
    Q_OBJECT
public:
    explicit PlaceholderPage(Tab tab, QWidget* parent = nullptr);
    void setState(const ShellState&, ModelContext&) override {}

private:
    PageHeader* header_;
};

} // namespace quillet
