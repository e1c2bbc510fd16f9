#pragma once
#include "presentation/shell_state.h"
#include <QWidget>

namespace quillet {

// A tab page: re-renders from the state it is given and keeps its own local state by record.
class TabPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setState(const ShellState& state, ModelContext& context) = 0;
    // The shell's actions, handed over once when the page is made.
    virtual void setActions(const ShellActions& actions) { actions_ = actions; }
    // The Daily tab focuses its add field each time this is called.
    virtual void addRequested() {}

protected:
    ShellActions actions_;
};

} // namespace quillet
