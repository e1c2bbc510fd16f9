#pragma once
#include "model/model_context.h"
#include "model/week_rules.h"
#include <optional>

namespace quillet {

// The days the editor offers besides "Unplanned": the remaining work days from `today`, with
// the task's own day in front when it is not among them (a past day, an earlier week), so the
// day it has is always selectable.
DayList editorDayOptions(const TodoTask& task, const QDateTime& today, int weekStart);

// A day's entry in a day picker: `todayText` ("Today", "Later today") when it is `today`, else
// the full weekday name.
QString dayPickerLabel(const QDateTime& day, const QDateTime& today, const QString& todayText);

// What leaving the editor does to the title: one of only spaces and tabs (or empty) becomes
// "Untitled" through the ordinary setter; any other title stays exactly as typed, line breaks
// and blanks around text included.
void fillEmptyTitle(TodoTask& task);

// The note under the follow-up picker, built from the task's current title.
QString followUpFooter(const TodoTask& task);

// The follow-up day proposed for the task's priority among the remaining work days.
QDateTime proposedFollowUpDay(const TodoTask& task, const QDateTime& today, int weekStart);

// Finishes the task for now: completes it at `now` when it is still open and inserts its
// follow-up on `day` (the proposed day when none was chosen) into the context. Returns the new
// task.
TaskPtr finishForNow(TodoTask& task, const std::optional<QDateTime>& day, const QDateTime& today,
                     const QDateTime& now, int weekStart, ModelContext& context);

} // namespace quillet
