/*
 * Builds the menu bar from a plain model. menuModel turns the focused content's offers, whether
 * dailies are on, and the callbacks into File, Go, Plan and Help menus; MenuCommands::refresh
 * applies that model to the bar. refresh runs at construction, when the daily setting changes, and
 * whenever the owner calls it. The QMenus and actions are rebuilt only when the menus' count,
 * titles or item counts change; otherwise each action's text, shortcut and enabled state are
 * updated in place. When triggered, an action looks up its item by index in current_, so it runs
 * the callback of the model in force at that moment.
 */
#include "shell/menu_commands.h"
#include "model/settings.h"
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace quillet {

std::vector<MenuModel> menuModel(const FocusedValues& focused, bool dailyOn,
                                 const std::function<void()>& checkForUpdates,
                                 const std::function<void()>& openSettings,
                                 const std::function<void()>& quit) {
    std::vector<MenuModel> menus;

    MenuModel file{QStringLiteral("File"), {}};
    // With a newTask offer the item takes its title and run; without one it shows "New Task",
    // disabled, with nothing to run.
    file.items.push_back({focused.newTask ? focused.newTask->title : QStringLiteral("New Task"),
                          QKeySequence(Qt::CTRL | Qt::Key_N), bool(focused.newTask),
                          focused.newTask ? focused.newTask->run : nullptr});
    file.items.push_back({QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), true,
                          openSettings, true});
    file.items.push_back(
        {QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), true, quit, true});
    menus.push_back(std::move(file));

    MenuModel go{QStringLiteral("Go"), {}};
    const auto tabs = shownTabs(dailyOn);
    // Shortcuts follow position among shownTabs(dailyOn): with three tabs, Ctrl+1 to Ctrl+3, so
    // switching dailies renumbers the tabs after Daily. setTab is copied in and checked when run,
    // as it may be empty.
    for (size_t i = 0; i < tabs.size(); ++i) {
        const Tab tab = tabs[i];
        auto setTab = focused.setTab;
        go.items.push_back({title(tab), QKeySequence(Qt::CTRL | (Qt::Key_1 + int(i))),
                            bool(focused.tab), [setTab, tab] {
                                if (setTab) setTab(tab);
                            }});
    }
    menus.push_back(std::move(go));

    MenuModel plan{QStringLiteral("Plan"), {}};
    plan.items.push_back({QStringLiteral("Spread Unplanned Across the Week"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), bool(focused.spreadWeek),
                          focused.spreadWeek ? focused.spreadWeek->run : nullptr});
    plan.items.push_back({QStringLiteral("Re-plan the Rest of the Week"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), bool(focused.replanWeek),
                          focused.replanWeek ? focused.replanWeek->run : nullptr});
    menus.push_back(std::move(plan));

    MenuModel help{QStringLiteral("Help"), {}};
    // No shortcut; enabled only when a function was given.
    help.items.push_back({QStringLiteral("Check for Updates…"), QKeySequence(),
                          bool(checkForUpdates), checkForUpdates});
    menus.push_back(std::move(help));
    return menus;
}

MenuCommands::MenuCommands(QMenuBar* bar, std::function<FocusedValues()> focused,
                           std::function<void()> checkForUpdates,
                           std::function<void()> openSettings, QObject* parent)
    : QObject(parent), bar_(bar), focused_(std::move(focused)),
      checkForUpdates_(std::move(checkForUpdates)), openSettings_(std::move(openSettings)) {
    connect(&Settings::shared(), &Settings::dailyEnabledChanged, this, &MenuCommands::refresh);
    refresh();
}

namespace {
// Compares only menu titles and item counts; item titles, shortcuts and enabled states are updated
// in place instead.
bool sameShape(const std::vector<MenuModel>& a, const std::vector<MenuModel>& b) {
    if (a.size() != b.size()) return false;
    for (size_t m = 0; m < a.size(); ++m)
        if (a[m].title != b[m].title || a[m].items.size() != b[m].items.size()) return false;
    return true;
}
} // namespace

void MenuCommands::refresh() {
    auto menus = menuModel(focused_(), Settings::shared().dailyEnabled(), checkForUpdates_,
                           openSettings_, [] { QApplication::closeAllWindows(); });
    const bool rebuild = !sameShape(menus, current_);
    current_ = std::move(menus);
    if (rebuild) {
        // Only the shape changes rebuild (the Go menu when dailies are switched); otherwise the
        // items are updated in place so an open menu stays open.
        for (QMenu* old : bar_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            old->deleteLater();
        bar_->clear();
        actions_.clear();
        for (size_t m = 0; m < current_.size(); ++m) {
            // Alt plus the title's first letter opens the menu, as Linux users expect.
            QMenu* menu = bar_->addMenu(QLatin1Char('&') + current_[m].title);
            actions_.emplace_back();
            for (size_t i = 0; i < current_[m].items.size(); ++i) {
                if (current_[m].items[i].separatorBefore) menu->addSeparator();
                QAction* action = menu->addAction(QString());
                // Captures indices, not the item, and checks them when triggered, since current_
                // may have changed since the action was made.
                connect(action, &QAction::triggered, this, [this, m, i] {
                    if (m < current_.size() && i < current_[m].items.size() &&
                        current_[m].items[i].run && current_[m].items[i].enabled)
                        current_[m].items[i].run();
                });
                actions_.back().push_back(action);
            }
        }
    }
    // Runs on every refresh; actions_ matches current_ index for index, because any difference in
    // shape forced a rebuild above.
    for (size_t m = 0; m < current_.size(); ++m) {
        for (size_t i = 0; i < current_[m].items.size(); ++i) {
            const MenuItemModel& item = current_[m].items[i];
            QAction* action = actions_[m][i];
            action->setText(item.title);
            action->setShortcut(item.shortcut);
            action->setEnabled(item.enabled);
        }
    }
}

} // namespace quillet
