#pragma once
#include "shell/shell_action.h"
#include "views/tab_page.h"
#include <QWidget>

namespace quillet {
class Dock;
}

namespace quillet {

// The frame of the main window: the selected tab's page, the tab bar along the bottom and the
// quick-add panel over everything. Owns the window's tab and its four actions.
class WindowShell : public QWidget {
    Q_OBJECT
public:
    explicit WindowShell(ModelContext& context, QWidget* parent = nullptr);

    void setState(const ShellState& state);
    void setContext(ModelContext& context);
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
    void spreadWeek();
    void replanWeek();
    void addTask(const QString& title, qint64 priority, const std::optional<QDateTime>& day);
    void closeQuickAdd();
    bool weekIsPlanned() const;
    void dailyOnChanged(bool dailyOn);

signals:
    // The tab, the New title or the presence of the spread action changed.
    void focusedValuesChanged();
    void settingsRequested();
    void addingChanged(bool adding);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showPage();
    // What the pages may ask of the shell.
    ShellActions pageActions();
    void updateDock();
    void layoutOverlays();
    double currentWeekStart() const;

    ModelContext* context_;
    ShellState state_;
    Tab tab_ = Tab::today;
    bool adding_ = false;
    int addDaily_ = 0;
    bool shown_ = false;
    bool hadUnplanned_ = false;
    TabPage* page_ = nullptr;
    Dock* dock_ = nullptr;
    QWidget* quickAdd_ = nullptr;
};

} // namespace quillet
