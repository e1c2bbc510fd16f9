#pragma once
#include "app/mac_tab.h"
#include "app/shell_state.h"

namespace quillet {

class MacHeader;

// A tab page with its header only, for tabs whose content is not there yet.
class PlaceholderPage : public TabPage {
    Q_OBJECT
public:
    explicit PlaceholderPage(MacTab tab, QWidget* parent = nullptr);
    void setState(const ShellState&, ModelContext&) override {}

private:
    MacHeader* header_;
};

} // namespace quillet
