/*
 * Draws actions flagged by a dynamic "destructive" property in a red that follows the light or
 * dark appearance. markDestructive stores the flag on the action and isDestructive reads it back.
 * initStyleOption, which QMenu calls while drawing each item, recolours that item's palette only
 * when the flag is set and the action is enabled.
 */
#include "look/command_menu.h"
#include "look/palette.h"
#include <QStyleOptionMenuItem>

namespace quillet {

namespace {
// The flag is stored on the QAction itself, so any CommandMenu that shows the action draws it red.
constexpr const char* destructiveProperty = "destructive";
}

QColor destructiveColor() {
    return Palette::isDark() ? QColor(255, 69, 58) : QColor(215, 48, 39);
}

CommandMenu::CommandMenu(QWidget* parent) : QMenu(parent) {}

CommandMenu::CommandMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

CommandMenu* CommandMenu::addSubmenu(const QString& title) {
    auto* submenu = new CommandMenu(title, this);
    addMenu(submenu);
    return submenu;
}

void CommandMenu::markDestructive(QAction* action, bool destructive) {
    action->setProperty(destructiveProperty, destructive);
}

bool CommandMenu::isDestructive(const QAction* action) {
    return action && action->property(destructiveProperty).toBool();
}

void CommandMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // Disabled destructive actions keep the standard disabled look, and a null action returns here
    // too.
    if (!isDestructive(action) || !action->isEnabled()) return;
    // Red text at rest; white on red while highlighted, as destructive commands read elsewhere.
    const QColor red = destructiveColor();
    for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        option->palette.setColor(role, red);
    option->palette.setColor(QPalette::Highlight, red);
    option->palette.setColor(QPalette::HighlightedText, Qt::white);
}

} // namespace quillet
