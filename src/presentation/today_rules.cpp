/*
 * Derives the Today page's content from the task list: the day's tasks split into done, waiting
 * follow-ups and open ones, the title and subtitle texts, the progress, the selection limited to
 * the tasks on the page, when to celebrate, the priority typed as a key, and the toggling of
 * tasks.
 */
#include "presentation/today_rules.h"
#include "model/calendar.h"
#include "model/model_context.h"
#include "model/planning.h"
#include "model/week_rules.h"
#include "presentation/locale_text.h"
#include <unordered_set>

namespace quillet {

TodayParts todayParts(const TaskList& all, const QDateTime& today) {
    TodayParts parts;
    parts.dayList = tasks(today, all);
    for (const auto& task : parts.dayList) {
        // Done is tested first, so a completed follow-up counts as done and only open follow-ups
        // are set apart.
        if (task->isDone())
            parts.done.push_back(task);
        else if (isFollowUpTitle(task->title()))
            parts.followUps.push_back(task);
        else
            parts.open.push_back(task);
    }
    return parts;
}

QString todayTitle(const QDateTime& today) {
    return dateText(localDate(today), DateParts::weekday);
}

QString todaySubtitle(const QDateTime& today, qsizetype done, qsizetype total) {
    const QString date = dateText(localDate(today), DateParts::monthDay);
    if (total == 0) return date;
    // Checked only after total is known to be non-zero: 3 of 3 gives "· All 3 done", 2 of 3 gives
    // "· 2 of 3 done".
    if (done == total)
        return date + QStringLiteral(" · All ") + QString::number(total) + QStringLiteral(" done");
    return date + QStringLiteral(" · ") + QString::number(done) + QStringLiteral(" of ") +
           QString::number(total) + QStringLiteral(" done");
}

double todayProgress(qsizetype done, qsizetype total) {
    // A day without tasks shows no progress instead of dividing by zero.
    return total > 0 ? double(done) / double(total) : 0.0;
}

TaskList selectedTasks(const QSet<QUuid>& ids, const TaskList& all, const TaskList& shown) {
    TaskList result;
    if (ids.isEmpty()) return result;
    // Records on the page are matched by identity, so a record from another list with a selected
    // id is not taken; the result keeps the order of `all`.
    const std::unordered_set<const TodoTask*> onPage = [&] {
        std::unordered_set<const TodoTask*> set;
        for (const auto& task : shown)
            set.insert(task.get());
        return set;
    }();
    for (const auto& task : all)
        if (onPage.count(task.get()) && ids.contains(task->id())) result.push_back(task);
    return result;
}

bool celebrates(qsizetype openBefore, qsizetype openNow, qsizetype dayListSize) {
    // Only the change from some open tasks to none on a day that has tasks celebrates; a day that
    // was already clear does not.
    return openBefore > 0 && openNow == 0 && dayListSize > 0;
}

std::optional<qint64> priorityForKeyText(const QString& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    // "0" stands for priority 10; any other integer text passes unchanged, and text that is not an
    // integer gives none.
    return n == 0 ? 10 : n;
}

bool toggleEach(const TaskList& tasks, const std::function<QDateTime()>& now) {
    bool anyDone = false;
    // Every task is toggled before any is checked, with now() called once per task; the result is
    // true when at least one of them ends up done.
    for (const auto& task : tasks)
        task->toggle(now());
    for (const auto& task : tasks)
        anyDone = anyDone || task->isDone();
    return anyDone;
}

TaskPtr finishDelayedCheck(const TaskPtr& task, const ModelContext& context, const QDateTime& now) {
    if (!task) return nullptr;
    TaskPtr live;
    // A task from another context is looked up by id in this one, and the first match is taken.
    if (task->context() == &context) {
        live = task;
    } else {
        const QUuid id = task->id();
        for (const auto& candidate : context.tasks())
            if (candidate->id() == id) {
                live = candidate;
                break;
            }
    }
    // A task missing from this context, or already done, is left alone and gives null; otherwise
    // the live record is toggled at `now` and returned.
    if (!live || live->isDone()) return nullptr;
    live->toggle(now);
    return live;
}

} // namespace quillet
