#include "shell/root_view.h"
#include "look/notice_bar.h"
#include "look/sheet_host.h"
#include "shell/first_frame.h"
#include "shell/window_shell.h"
#include "views/plan/review_sheet.h"
#include "views/plan/review_view.h"
#include <QPointer>
#include <QVBoxLayout>

namespace quillet {

RootView::RootView(ModelContext& context, const QDateTime& today, QWidget* parent)
    : QWidget(parent), planner_(new Planner(context, today, this)),
      shell_(new WindowShell(*planner_, this)), review_(new ReviewSheet(this)),
      notices_(new NoticeBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(shell_, 1);
    layout->addWidget(notices_); // quiet notices under the pages, taking no room while none is up
    new SheetHost(this);         // the window's sheets, over the shell
    // The sheet shows the review; new leftovers update it in place so each card keeps its state.
    review_->makeContent = [this](const TaskList& leftovers, const QDateTime& today,
                                  QWidget* parent) {
        auto* view = new ReviewView(*planner_->context(), parent);
        view->setLeftovers(leftovers, today, planner_->state().weekStart);
        return view;
    };
    review_->updateContent = [this](QWidget* content, const TaskList& leftovers,
                                    const QDateTime& today) {
        auto* view = static_cast<ReviewView*>(content);
        view->setContext(*planner_->context());
        view->setLeftovers(leftovers, today, planner_->state().weekStart);
    };
    connect(planner_, &Planner::stateChanged, this, &RootView::presentReview);
}

void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (starting_) return;
    starting_ = true;
    // The review sheet goes over the window once the window is on screen: right after its
    // first frame, which shows the page alone.
    QPointer<RootView> self(this);
    afterFirstFrame(window(), [self] {
        if (!self) return;
        self->started_ = true;
        self->planner_->evaluate();
    });
}

void RootView::presentReview(const ShellState& state) {
    if (started_) review_->present(state.leftovers, state.today);
}

} // namespace quillet
