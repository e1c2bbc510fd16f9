#pragma once
#include "shell/shell_action.h"
#include "views/tab_page.h"
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

class QTimer;

namespace quillet {
class Dock;
class Planner;
class Veil;
} // namespace quillet

namespace quillet {

// The frame of the main window: the selected tab's page, the tab bar along the bottom and the
// quick-add panel over everything. Owns the window's tab; draws the planner's state and hands
// the window's actions to it.
class WindowShell : public QWidget {
    Q_OBJECT
public:
    // Follows the planner's state from now on (and plays the bloom it asks for).
    explicit WindowShell(Planner& planner, QWidget* parent = nullptr);
    ~WindowShell() override;

    Planner& planner() const { return *planner_; }
    const ShellState& state() const { return state_; }

    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    bool isAdding() const { return adding_; }
    // The quick-add panel while it is shown.
    QWidget* quickAddPanel() const { return quickAdd_; }
    Dock* dock() const { return dock_; }
    int addDaily() const { return addDaily_; }
    // The selected tab's page: built anew on every visit to the tab, dropped when it is left.
    TabPage* page() const { return page_; }
    // The page of `tab` while that tab is selected, else null.
    TabPage* page(Tab tab) const { return tab == tab_ ? page_ : nullptr; }

    // What the window publishes for the menu.
    FocusedValues focusedValues();

    void newItem();
    void closeQuickAdd();
    void dailyOnChanged(bool dailyOn);

signals:
    // The tab, the New title or the presence of the spread action changed.
    void focusedValuesChanged();
    void settingsRequested();
    void addingChanged(bool adding);
    // The pointer, pressed on the empty background, went the drag distance: the window follows
    // it now.
    void windowMoveStarted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Connects what a page asks of the shell: sounds and the new-item action.
    void adopt(TabPage* page);
    void setState(const ShellState& state);
    void showPage();
    void storeTab();
    // What the pages may ask of the shell.
    ShellActions pageActions();
    void updateDock();
    void layoutOverlays();

    Planner* planner_;
    ShellState state_;
    Tab tab_ = Tab::today;
    bool adding_ = false;
    int addDaily_ = 0;
    bool shown_ = false;
    bool hadUnplanned_ = false;
    TabPage* page_ = nullptr;
    Dock* dock_ = nullptr;
    QWidget* quickAdd_ = nullptr;
    std::optional<QPoint> movePressedAt_; // where a press on the background went down (global)
    QTimer* storeTabLater_ = nullptr;
    QPointer<Veil> pageVeil_; // over the page while it fades in
    QPixmap pageFrame_;       // what the cover draws the page into, kept between tab changes
};

} // namespace quillet
