/*
 * Builds the shared parts of a sheet's top bar: styled Done and Cancel buttons, a bar that lays
 * them out around a centred title, and a secondary-ink form label. Both button makers go through
 * barButton, which sets a minimum width and wires the click to the given action. Each then hands
 * Palette::follow a callback that builds its style sheet from the Palette colours. SheetBar
 * polishes and measures the buttons so both sides get the same fixed width, which keeps the title
 * in the middle.
 */
#include "views/plan/sheet_bar.h"
#include "look/palette.h"
#include "look/text_style.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quillet {

namespace {
constexpr int titlePixels = 13;
constexpr int buttonMinWidth = 72;

// An empty action is allowed: the click then does nothing. The connection's context is the button,
// so the lambda and its action go away with it.
QPushButton* barButton(const QString& text, std::function<void()> action, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setMinimumWidth(buttonMinWidth);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}
} // namespace

QPushButton* doneButton(std::function<void()> action, QWidget* parent) {
    auto* button = barButton(QStringLiteral("Done"), std::move(action), parent);
    // setDefault lets Return press Done; turning autoDefault off stops a focused button from
    // taking the default role.
    button->setDefault(true);
    button->setAutoDefault(false);
    Palette::follow(button, [button] {
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                           "border-radius: 6px; padding: 4px 14px; font-weight: 600; }"
                           "QPushButton:pressed { background: %2; }"
                           "QPushButton:focus { outline: none; border: 1px solid %3; }")
                .arg(Palette::accent().name(), Palette::accent().darker(115).name(),
                     Palette::ink().name()));
    });
    return button;
}

QPushButton* cancelButton(std::function<void()> action, QWidget* parent) {
    auto* button = barButton(QStringLiteral("Cancel"), std::move(action), parent);
    // With autoDefault off, focusing Cancel never makes Return press it instead of Done.
    button->setAutoDefault(false);
    Palette::follow(button, [button] {
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                           "border-radius: 6px; padding: 4px 14px; }"
                           "QPushButton:pressed { background: %3; }"
                           "QPushButton:focus { border: 1px solid %4; }")
                .arg(Palette::card().name(), Palette::ink().name(), Palette::hairline().name(),
                     Palette::accent().name()));
    });
    return button;
}

SheetBar::SheetBar(const QString& title, QPushButton* cancel, QPushButton* confirm, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title)) {
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    QFont f = title_->font();
    f.setPixelSize(titlePixels);
    f.setWeight(QFont::Bold);
    title_->setFont(f);

    // The title stays centred: both sides are as wide as the wider button (measured with its
    // style sheet applied).
    for (QPushButton* button : {cancel, confirm})
        if (button) button->ensurePolished();
    // Example: Cancel's hint is 50 but its minimum is 72, and Done's hint is 90; the sides become
    // 90 each. With neither button, both sides are 0 wide.
    int side = 0;
    for (QPushButton* button : {cancel, confirm})
        if (button)
            side = std::max(side, button->sizeHint().expandedTo(button->minimumSize()).width());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes Cancel to the outer edge of its box; on the right, the stretch comes
    // first, so Done sits at the outer edge.
    auto* left = new QWidget;
    left->setFixedWidth(side);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    if (cancel) leftRow->addWidget(cancel);
    leftRow->addStretch(1);
    auto* right = new QWidget;
    right->setFixedWidth(side);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addStretch(1);
    if (confirm) rightRow->addWidget(confirm);
    row->addWidget(left);
    // Stretch 1 gives the title all the width left between the two equal sides.
    row->addWidget(title_, 1);
    row->addWidget(right);
    Palette::follow(this, [this] {
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, Palette::ink());
        title_->setPalette(p);
    });
}

QString SheetBar::title() const {
    return title_->text();
}

QLabel* formLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textFont(TextStyle::subheadline));
    // The label's text colour goes through its palette's WindowText, set from
    // Palette::inkSecondary inside the follow callback.
    Palette::follow(label, [label] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Palette::inkSecondary());
        label->setPalette(p);
    });
    return label;
}

} // namespace quillet
