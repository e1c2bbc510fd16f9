#pragma once
#include "model/todo_task.h"
#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>

namespace quillet {

// The Today page's lists, taken from all tasks for one day.
struct TodayParts {
    TaskList dayList;   // planned exactly on the day, not dropped, in the day's list order
    TaskList open;      // not done and not a follow-up
    TaskList followUps; // not done and titled as a follow-up
    TaskList done;      // done, follow-ups included

    // What the header counts: open follow-ups count in neither.
    qsizetype doneCount() const { return qsizetype(done.size()); }
    qsizetype total() const { return qsizetype(open.size() + done.size()); }
};

// Splits the day's list of `today` out of all tasks, keeping its order in each part.
TodayParts todayParts(const TaskList& all, const QDateTime& today);

// The page title: the day's full weekday name in the default locale.
QString todayTitle(const QDateTime& today);
// The line under the title: the date alone when nothing counts, "· All N done" when all of it
// is done, else "· d of t done".
QString todaySubtitle(const QDateTime& today, qsizetype done, qsizetype total);
// How far the progress bar stands: done ÷ total, 0 when nothing counts.
double todayProgress(qsizetype done, qsizetype total);

// The tasks whose id is selected, in the order of `all` (the shell's order), narrowed to those
// still `shown`: a task that left the page is out of reach of the keys and the menu.
TaskList selectedTasks(const QSet<QUuid>& ids, const TaskList& all, const TaskList& shown);

// Whether a change of the open count raises the all-done card: the last open task went while
// the day still lists something.
bool celebrates(qsizetype openBefore, qsizetype openNow, qsizetype dayListSize);

// The priority a digit key gives: its text read as a whole number, 0 read as 10; none when the
// text is not a whole number.
std::optional<qint64> priorityForKeyText(const QString& text);

// Flips each task by its own state, each at the moment `now` gives; returns whether any of them
// is done afterwards (the ding rule).
bool toggleEach(
    const TaskList& tasks,
    const std::function<QDateTime()>& now = [] { return QDateTime::currentDateTime(); });

class ModelContext;

// The end of a row's delayed check: completes the task at `now`. The task is looked up again
// among the context's live tasks (the same record, else one with its id, as after a restore);
// nothing happens when it is gone or already done by other means in the meantime. Returns the
// task completed, or none.
TaskPtr finishDelayedCheck(const TaskPtr& task, const ModelContext& context, const QDateTime& now);

} // namespace quillet
