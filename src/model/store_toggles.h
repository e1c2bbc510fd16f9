#pragma once
#include "model/daily_task.h"
#include "model/todo_task.h"
#include <functional>

namespace quillet {

class ModelContext;

// The window's toggles, each written as one read-modify-write of the store file (see
// ModelContext::readModifyWrite), so a system action toggling the same record at the same
// moment is never cancelled out unseen. When the file can't be written now, the toggle is made
// in memory all the same and stays pending for autosave, which reports the failure.

// Runs `edit`, a change that depends on what the records hold, as one read-modify-write of
// the context's store file; when the file can't be written now, runs it in memory all the same.
void editAgainstStore(ModelContext& context, const std::function<void()>& edit);

// Checks the task off at `at` or reopens it (TodoTask::toggle), from the file's latest state
// of the task. A task in no context is just toggled.
void toggleTaskInStore(const TaskPtr& task, const QDateTime& at);
// Marks the daily done on the start-of-day `day`, or removes that day's marks (toggleDaily),
// from the file's latest marks.
void toggleDailyInStore(ModelContext& context, const DailyTask& daily, const QDateTime& day);

} // namespace quillet
