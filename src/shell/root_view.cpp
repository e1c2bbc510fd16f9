#include "shell/root_view.h"
#include "model/calendar.h"
#include "model/planning.h"
#include "model/settings.h"
#include "model/week_rules.h"
#include "shell/window_shell.h"
#include "views/plan/review_sheet.h"
#include "views/plan/review_view.h"
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

RootView::RootView(ModelContext& context, const QDateTime& today, QWidget* parent)
    : QWidget(parent), context_(&context),
      today_(today.isValid() ? today : startOfDay(QDateTime::currentDateTime())),
      shell_(new WindowShell(context, this)), review_(new ReviewSheet(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);
    // The sheet shows the review; new leftovers update it in place so each card keeps its state.
    review_->makeContent = [this](const TaskList& leftovers, const QDateTime& today,
                                  QWidget* parent) {
        auto* view = new ReviewView(*context_, parent);
        view->setLeftovers(leftovers, today);
        return view;
    };
    review_->updateContent = [this](QWidget* content, const TaskList& leftovers,
                                    const QDateTime& today) {
        auto* view = static_cast<ReviewView*>(content);
        view->setContext(*context_);
        view->setLeftovers(leftovers, today);
    };
    connect(&context, &ModelContext::changed, this, &RootView::evaluate);
    connect(&Settings::shared(), &Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String("dailyEnabled") || key == QLatin1String("resetWeekday"))
            evaluate();
    });
    evaluate();
}

void RootView::setContext(ModelContext& context) {
    if (context_) disconnect(context_, nullptr, this, nullptr);
    context_ = &context;
    shell_->setContext(context);
    connect(&context, &ModelContext::changed, this, &RootView::evaluate);
    evaluate();
}

void RootView::setToday(const QDateTime& today) {
    if (today == today_) return;
    today_ = today;
    evaluate();
}

void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // The review sheet goes over the window once the window is on screen and raised.
    QTimer::singleShot(0, this, &RootView::evaluate);
}

void RootView::evaluate() {
    if (!context_) return;
    ModelContext& context = *context_;
    Settings& settings = Settings::shared();

    // Duplicate sweep, keyed by the number of tasks: keep the earliest-listed task of each id
    // (among equals, the one every mirrored device keeps).
    sweep_.run(context.tasks().size(), [&] {
        for (const auto& duplicate : duplicates(context.tasks(), context.sharedNames()))
            context.remove(duplicate);
    });
    // Carry-over, keyed by today and the stored "resetWeekday" (as stored: 0 stays 0 here).
    const double resetKey = settings.value(QStringLiteral("resetWeekday")).toDouble();
    carryOver_.run({today_.toMSecsSinceEpoch(), resetKey},
                   [&] { carryOver(context.tasks(), today_); });

    tasks_ = context.tasks();
    leftovers_ = quillet::leftovers(tasks_, today_);
    todaysTasks_ = tasks(today_, tasks_);
    const bool dailyOn = settings.boolValue(QStringLiteral("dailyEnabled"));
    badge_ = dailyOn ? quillet::dailyBadge(context.dailies(), context.checks(), today_)
                     : std::optional<DailyBadge>();

    ShellState state;
    state.tasks = tasks_;
    state.today = today_;
    state.dailies = context.dailies();
    state.checks = context.checks();
    state.dailyBadge = badge_;
    state.dailyOn = dailyOn;
    shell_->setState(state);
    if (started_) review_->present(leftovers_, today_);
}

} // namespace quillet
