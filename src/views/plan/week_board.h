#pragma once
#include "model/calendar.h"
#include "model/todo_task.h"
#include <QStringList>
#include <QWheelEvent>
#include <optional>

namespace quillet {

// The week board's measures: side paddings of 40, six gaps of 12 between seven columns, and
// columns never narrower than 196.
inline constexpr qreal boardSidePadding = 40;
inline constexpr qreal boardColumnGap = 12;
inline constexpr qreal boardMinColumnWidth = 196;
inline constexpr int boardColumns = 7;

// The width of every column for a board area `width` wide: the columns fill the width from
// 1,524 px on, and stay 196 wide (the board scrolls) below.
qreal boardColumnWidth(qreal width);

// "March 1 – March 7": the week's first day and its sixth work day, in the user's locale.
QString boardRangeText(const DateInterval& week);

// A column's count: the number of tasks for Unplanned (`day` none), "done/total" for a day;
// empty when the column has no task.
QString columnCountText(const std::optional<QDateTime>& day, const TaskList& tasks);

// The text of an empty column: "Everything's planned", "Nothing planned" (a past day) or
// "Free day".
QString emptyColumnText(const std::optional<QDateTime>& day, const QDateTime& today);

// Whether a wheel turn moves the board sideways rather than a column's cards: a sideways
// turn, or any turn with Shift held.
bool scrollsBoard(const QWheelEvent& wheel);

// What a dragged task carries: its id as 36 upper-case characters.
QString dragText(const TodoTask& task);

// The tasks of `all` (in that order) whose drag text equals one of `texts` exactly.
TaskList tasksNamedBy(const QStringList& texts, const TaskList& all);

// A drop on the column of `day` (none: Unplanned): moves every task named by `texts` there and
// tells whether any was named.
bool dropOnColumn(const QStringList& texts, const TaskList& all,
                  const std::optional<QDateTime>& day,
                  const QDateTime& now = QDateTime::currentDateTime());

} // namespace quillet
