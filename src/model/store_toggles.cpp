#include "model/store_toggles.h"
#include "model/daily_rules.h"
#include "model/model_context.h"
#include "model/store_error.h"

namespace quillet {

void editAgainstStore(ModelContext& context, const std::function<void()>& edit) {
    bool edited = false;
    try {
        context.readModifyWrite([&] {
            edit();
            edited = true;
        });
    } catch (const StoreError&) {
        // The context has reported it; the change waits in memory for the next save.
        if (!edited) edit();
    }
}

void toggleTaskInStore(const TaskPtr& task, const QDateTime& at) {
    ModelContext* context = task->context();
    if (!context) {
        task->toggle(at);
        return;
    }
    editAgainstStore(*context, [&] {
        if (task->context()) task->toggle(at); // unless another program deleted it meanwhile
    });
}

void toggleDailyInStore(ModelContext& context, const DailyTask& daily, const QDateTime& day) {
    // A copy of the marks: the rule deletes from the context while it walks them.
    editAgainstStore(context,
                     [&] { toggleDaily(daily, day, CheckList(context.checks()), context); });
}

} // namespace quillet
