#include "model/toggle_intents.h"
#include "model/model_container.h"
#include <QUuid>
#include <algorithm>

namespace quillet {

namespace {

// The 36-character text form of a UUID, in either case; anything else is refused.
QUuid parseID(const IntentParameter& parameter) {
    const QString& text = parameter.value;
    const QUuid id = QUuid::fromString(text);
    const bool nil = text == QLatin1String("00000000-0000-0000-0000-000000000000");
    if (text.size() != 36 || (id.isNull() && !nil))
        throw ActionError(QStringLiteral("%1 \"%2\" is not a UUID.").arg(parameter.title, text));
    return id;
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Stand-in for TodoTask::toggle(at) until the task rules are in the model: a done task is
// reopened and keeps its day; an open one is checked off at `at` and, when unplanned, planned
// on the start of that day (firstDay follows while unset or not yet past).
void toggleTaskAt(TodoTask& task, const QDateTime& at) {
    if (task.completedAt()) {
        task.setCompletedAt(std::nullopt);
        return;
    }
    task.setCompletedAt(at);
    if (task.day()) return;
    const QDateTime day = at.toLocalTime().date().startOfDay();
    task.setDay(day);
    const auto first = task.firstDay();
    if (!first || *first >= day) task.setFirstDay(day);
}

// Stand-in for toggleDaily(daily, day, checks, context) until the daily rules are in the
// model: removes every mark of the daily on `day`, or adds one when there is none.
void toggleDailyOn(const QUuid& dailyID, const QDateTime& day, ModelContext& context) {
    CheckList marks;
    for (const CheckPtr& check : context.checks())
        if (check->dailyID() == dailyID && check->day() == day) marks.push_back(check);
    if (marks.empty()) context.insert(std::make_shared<DailyCheck>(dailyID, day));
    for (const CheckPtr& check : marks)
        context.remove(check);
}

} // namespace

IntentParameter makeIDParameter(const QString& title) {
    return IntentParameter{title, {}};
}

void ToggleTaskIntent::perform() const {
    perform(storeURL(), QDateTime::currentDateTime());
}

void ToggleTaskIntent::perform(const QString& storePath, const QDateTime& now) const {
    const QUuid id = parseID(taskID);
    auto container = makeContainer(storePath, false);
    ModelContext& context = container->mainContext();
    // Of several tasks sharing the id, the one the duplicate sweep keeps: the earliest listed,
    // the first in store order among equals.
    TaskPtr kept;
    for (const TaskPtr& task : context.tasks())
        if (task->id() == id && (!kept || task->listedAt() < kept->listedAt())) kept = task;
    if (!kept) throw ActionError(QStringLiteral("No task has the id %1.").arg(idText(id)));
    toggleTaskAt(*kept, now);
    context.save();
}

void ToggleDailyIntent::perform() const {
    perform(storeURL(), QDateTime::currentDateTime());
}

void ToggleDailyIntent::perform(const QString& storePath, const QDateTime& now) const {
    const QUuid id = parseID(dailyID);
    auto container = makeContainer(storePath, false);
    ModelContext& context = container->mainContext();
    const auto& dailies = context.dailies();
    if (std::none_of(dailies.begin(), dailies.end(),
                     [&](const DailyPtr& daily) { return daily->id() == id; }))
        throw ActionError(QStringLiteral("No daily has the id %1.").arg(idText(id)));
    toggleDailyOn(id, now.toLocalTime().date().startOfDay(), context);
    context.save();
}

} // namespace quillet
