/*
 * Lays out a header titled for the tab with nothing beneath it.
 */
#include "shell/placeholder_page.h"
#include "look/page_header.h"
#include <QVBoxLayout>

namespace quillet {

PlaceholderPage::PlaceholderPage(Tab tab, QWidget* parent)
    : TabPage(parent), header_(new PageHeader(title(tab), QString())) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(header_);
    // The stretch keeps the header at the top.
    layout->addStretch(1);
}

} // namespace quillet
