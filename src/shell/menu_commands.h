#pragma once
#include "shell/shell_action.h"
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <vector>

class QMenuBar;
class QMenu;
class QAction;

namespace quillet {

// One item of the menu as the menu bar shows it.
struct MenuItemModel {
    QString title;
    QKeySequence shortcut;
    bool enabled = true;
    std::function<void()> run;
    bool separatorBefore = false;
};

struct MenuModel {
    QString title;
    std::vector<MenuItemModel> items;
};

// The menu bar's content for the focused window's published values and "dailyEnabled".
// "Check for Updates…" is disabled when `checkForUpdates` is empty (a build without an update
// address).
std::vector<MenuModel> menuModel(const FocusedValues& focused, bool dailyOn,
                                 const std::function<void()>& checkForUpdates,
                                 const std::function<void()>& openSettings,
                                 const std::function<void()>& quit);

// Builds the menu bar of a main window and rebuilds it whenever what it shows changes.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    MenuCommands(QMenuBar* bar, std::function<FocusedValues()> focused,
                 std::function<void()> checkForUpdates, std::function<void()> openSettings,
                 QObject* parent = nullptr);

public slots:
    // Re-reads the focused values and "dailyEnabled" and updates the menus.
    void refresh();

private:
    QMenuBar* bar_;
    std::vector<MenuModel> current_;
    std::vector<std::vector<QAction*>> actions_;
    std::function<FocusedValues()> focused_;
    std::function<void()> checkForUpdates_;
    std::function<void()> openSettings_;
};

} // namespace quillet
