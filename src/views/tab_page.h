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
    // The Daily tab focuses its add field each time this is called.
    virtual void addRequested() {}

signals:
    // The page asks the shell for a sound: the bloom, or else the ding.
    void chimeRequested(bool bloom);
    // The page asks the shell for its new-item action (quick add).
    void newItemRequested();
    // The page asks the shell to spread the Unplanned tasks, or to re-plan the week.
    void spreadWeekRequested();
    void replanWeekRequested();
};

} // namespace quillet
