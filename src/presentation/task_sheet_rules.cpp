/*
 * Holds the rules the task editor applies: which days it offers and how a day picker labels them,
 * what an empty title becomes, the follow-up note and proposed day, and how finishing for now
 * creates a follow-up on the chosen or proposed day and inserts it into the context.
 */
#include "presentation/task_sheet_rules.h"
#include "model/calendar.h"
#include "model/planning.h"
#include "presentation/locale_text.h"

namespace quillet {

DayList editorDayOptions(const TodoTask& task, const QDateTime& today, int weekStart) {
    DayList days = remainingWorkDays(today, weekStart);
    const auto own = task.day();
    // Days are compared as instants, so a task already on a remaining work day is not listed
    // twice; an earlier day goes first.
    if (own && std::none_of(days.begin(), days.end(),
                            [&](const QDateTime& d) { return sameInstant(d, *own); }))
        days.insert(days.begin(), *own);
    return days;
}

QString dayPickerLabel(const QDateTime& day, const QDateTime& today, const QString& todayText) {
    return sameInstant(day, today) ? todayText : dateText(localDate(day), DateParts::weekday);
}

void fillEmptyTitle(TodoTask& task) {
    const QString title = task.title();
    // Blanks of any width and tabs; line breaks are not blank here.
    const bool blank = std::all_of(title.begin(), title.end(), [](QChar c) {
        // An empty title passes all_of too, so "", "  " and "\t" all become "Untitled", while
        // "a\n" or a title of a line break alone stays as it is.
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    });
    if (blank) task.setTitle(QStringLiteral("Untitled"));
}

QString followUpFooter(const TodoTask& task) {
    return QStringLiteral("Your part counts as done. \"") + followUpTitle(task) +
           QStringLiteral("\" will be waiting on that day.");
}

QDateTime proposedFollowUpDay(const TodoTask& task, const QDateTime& today, int weekStart) {
    return defaultDay(task.priority(), today, weekStart);
}

TaskPtr finishForNow(TodoTask& task, const std::optional<QDateTime>& day, const QDateTime& today,
                     const QDateTime& now, int weekStart, ModelContext& context) {
    // value_or takes its argument already computed, so the proposed day is worked out even when a
    // day was chosen.
    const QDateTime on = day.value_or(proposedFollowUpDay(task, today, weekStart));
    TaskPtr followUp = makeFollowUp(task, on, now);
    context.insert(followUp);
    return followUp;
}

} // namespace quillet
