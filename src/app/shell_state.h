#pragma once
#include "model/daily_rules.h"
#include "model/model_context.h"
#include <QWidget>
#include <functional>

namespace quillet {

// What the root view hands down on every evaluation: the live lists (the records themselves,
// not copies) and the values derived from them.
struct ShellState {
    TaskList tasks;
    QDateTime today;
    DailyList dailies;
    CheckList checks;
    std::optional<DailyBadge> dailyBadge;
    bool dailyOn = false;
};

// The actions a page may call on the shell.
struct ShellActions {
    std::function<void()> newItem;
    std::function<void()> spreadWeek;
    std::function<void()> replanWeek;
};

// A tab page: re-renders from the state it is given and keeps its own local state by record.
class TabPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setState(const ShellState& state, ModelContext& context) = 0;
    // The Daily tab focuses its add field each time this is called.
    virtual void addRequested() {}
};

} // namespace quillet
