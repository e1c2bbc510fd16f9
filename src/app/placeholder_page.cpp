/*
 * Lays out a header with the tab's title, 40-pixel side margins and a stretch below that keeps the
 * header at the top.
 */
#include "app/placeholder_page.h"
#include "app/mac_header.h"
#include <QVBoxLayout>

namespace quillet {

PlaceholderPage::PlaceholderPage(MacTab tab, QWidget* parent)
    : TabPage(parent), header_(new MacHeader(title(tab), QString())) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(header_);
    layout->addStretch(1);
}

} // namespace quillet
