/*
 * Builds an alert from two wrapped plain-text labels and a right-aligned button row, then hands it
 * to the window's sheet host at a fixed width. A button click marks the alert answered before
 * asking the host to dismiss it. The host's dismissed signal then tells a cancel from an answer
 * and always emits closed.
 */
#include "look/alert_sheet.h"
#include "look/sheet_host.h"
#include "look/text_style.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quillet {

namespace {
constexpr int sheetWidth = 420;
constexpr int padding = 22;
} // namespace

AlertSheet::AlertSheet(const QString& message, const QString& detail, QWidget* parent)
    : QWidget(parent), message_(new QLabel(message)), detail_(new QLabel(detail)),
      buttons_(new QHBoxLayout) {
    setAccessibleName(message);
    for (QLabel* label : {message_, detail_}) {
        // Plain text keeps markup-like characters in a message from being rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    message_->setFont(textFont(TextStyle::headline));
    detail_->setFont(textFont(TextStyle::body));
    detail_->setVisible(!detail.isEmpty());
    buttons_->setSpacing(8);
    buttons_->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    // The bottom margin is 4 less than the others: 18 against 22.
    layout->setContentsMargins(padding, padding, padding, padding - 4);
    layout->setSpacing(10);
    layout->addWidget(message_);
    layout->addWidget(detail_);
    layout->addSpacing(8);
    layout->addLayout(buttons_);
}

QPushButton* AlertSheet::addButton(const QString& label, bool isDefault) {
    auto* button = new QPushButton(label, this);
    // With autoDefault left on, whichever button has focus would answer Return instead of only the
    // default one.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    buttons_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] {
        answered_ = true;
        if (SheetHost* host = SheetHost::of(this)) host->dismiss(this);
    });
    return button;
}

bool AlertSheet::present(QWidget* inWindow) {
    SheetHost* host = SheetHost::of(inWindow);
    if (!host) {
        delete this;
        return false;
    }
    connect(host, &SheetHost::dismissed, this, [this](QWidget* sheet) {
        // The host signals for every sheet it dismisses, so signals for other sheets are ignored.
        if (sheet != this) return;
        if (!answered_) emit cancelled();
        emit closed();
    });
    layout()->activate();
    // The height is taken at the fixed 420-pixel width but never falls below the layout's minimum.
    const int height = layout()->totalHeightForWidth(sheetWidth);
    host->present(this, QSize(sheetWidth, std::max(height, layout()->totalMinimumSize().height())));
    // The default button takes the keyboard first, so Return answers as the alert suggests.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->isDefault()) button->setFocus(Qt::OtherFocusReason);
    return true;
}

QString AlertSheet::message() const {
    return message_->text();
}

QString AlertSheet::detail() const {
    return detail_->text();
}

} // namespace quillet
