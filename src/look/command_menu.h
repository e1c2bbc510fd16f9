#pragma once
#include <QMenu>

namespace quillet {

// A context menu that draws a command marked destructive (markDestructive) in the destructive
// colour, so "Delete" reads as the one that can't be taken back. Submenus made with
// addSubmenu() draw the same way.
class CommandMenu : public QMenu {
    Q_OBJECT
public:
    explicit CommandMenu(QWidget* parent = nullptr);
    CommandMenu(const QString& title, QWidget* parent = nullptr);

    CommandMenu* addSubmenu(const QString& title);

    static void markDestructive(QAction* action, bool destructive = true);
    static bool isDestructive(const QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// The colour of destructive commands, in the current appearance.
QColor destructiveColor();

} // namespace quillet
