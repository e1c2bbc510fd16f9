#pragma once
#include <QString>

namespace quillet {

class TodoTask;

// Makes each week-board card an item named by its task for assistive technology, whose default
// action opens the task editor (and whose second one opens the task menu); once per program run.
void installTaskCardAccessibility();

// A card's accessible name: title, priority and state ("Buy milk, priority 8, not done").
QString taskCardAccessibleName(const TodoTask& task);

} // namespace quillet
