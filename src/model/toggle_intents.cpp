#include "model/toggle_intents.h"
#include "model/calendar.h"
#include "model/daily_rules.h"
#include "model/model_container.h"
#include "model/quoted_text.h"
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
        throw ActionError(
            QStringLiteral("%1 %2 is not a UUID.").arg(parameter.title, quotedForMessage(text)));
    return id;
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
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
    auto container = std::make_unique<ModelContainer>(storePath);
    ModelContext& context = container->mainContext();
    // Found and toggled while other writers wait, so two runs at once never lose a toggle.
    context.readModifyWrite([&] {
        // Of several tasks sharing the id, the one the duplicate sweep keeps: the earliest
        // listed, the first in store order among equals.
        TaskPtr kept;
        for (const TaskPtr& task : context.tasks())
            if (task->id() == id && (!kept || task->listedAt() < kept->listedAt())) kept = task;
        if (!kept) throw ActionError(QStringLiteral("No task has the id %1.").arg(idText(id)));
        kept->toggle(now);
    });
}

void ToggleDailyIntent::perform() const {
    perform(storeURL(), QDateTime::currentDateTime());
}

void ToggleDailyIntent::perform(const QString& storePath, const QDateTime& now) const {
    const QUuid id = parseID(dailyID);
    auto container = std::make_unique<ModelContainer>(storePath);
    ModelContext& context = container->mainContext();
    context.readModifyWrite([&] {
        const auto& dailies = context.dailies();
        const auto daily = std::find_if(dailies.begin(), dailies.end(),
                                        [&](const DailyPtr& d) { return d->id() == id; });
        if (daily == dailies.end())
            throw ActionError(QStringLiteral("No daily has the id %1.").arg(idText(id)));
        // A copy of the marks: the rule deletes from the context while it walks them.
        toggleDaily(**daily, startOfDay(now), CheckList(context.checks()), context);
    });
}

} // namespace quillet
