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
    // Asks for the ding (false) or the bloom (true); the shell plays it.
    void chimeRequested(bool bloom);
};

} // namespace quillet
