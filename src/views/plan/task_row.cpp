/*
 * Shows one task as a row of check circle, clamped title and priority badge, and carries out the
 * circle's check. On an open task, check sets checking_, which makes showsDone true so applyLook
 * draws the row done at once, plays the ding, and starts a single-shot timer that later finishes
 * the check through editAgainstStore and clears checking_ if the row still exists. A done task is
 * reopened immediately. The list sets the selection state from outside, and paintEvent draws the
 * selection and focus ring behind the child widgets.
 */
#include "views/plan/task_row.h"
#include "look/clamped_text.h"
#include "look/accessible_list.h"
#include "look/focus_ring.h"
#include "look/palette.h"
#include "model/store_toggles.h"
#include "presentation/today_rules.h"
#include "views/plan/check_circle.h"
#include "views/plan/priority_badge.h"
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace quillet {

namespace {
constexpr qreal circleSize = 18;
constexpr int titlePixels = 14;
constexpr int titleLines = 2;
constexpr int spacing = 12;
constexpr int paddingV = 7;
constexpr int paddingH = 6;
constexpr qreal selectionRadius = 7;
constexpr qreal doneBadgeOpacity = 0.5;
} // namespace

TaskRow::TaskRow(TaskPtr task, ModelContext& context, std::function<void()> ding, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), context_(&context), ding_(std::move(ding)),
      circle_(new CheckCircle(
          task_->isDone(), circleSize, [this] { check(); }, this)),
      title_(new ClampedText(titleLines, this)),
      badge_(new PriorityBadge(task_->priority(), this)) {
    title_->setText(task_->title());
    registerAccessibleRowClass(staticMetaObject.className());
    renewAccessibleInterface(this);
    QFont font = title_->font();
    font.setPixelSize(titlePixels);
    title_->setFont(font);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(paddingH, paddingV, paddingH, paddingV);
    row->setSpacing(spacing);
    row->addWidget(circle_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    // A palette change redraws the row's look without animation.
    Palette::follow(this, [this] { applyLook(false); });
}

bool TaskRow::showsDone() const {
    // checking_ counts as done, so the row already looks finished during the delay.
    return task_->isDone() || checking_;
}

void TaskRow::refresh() {
    title_->setText(task_->title());
    badge_->setPriority(task_->priority());
    applyLook(false);
}

void TaskRow::applyLook(bool animated) {
    const bool done = showsDone();
    // The accessible name and description follow showsDone as well, so a screen reader hears the
    // row as done during the delay.
    setAccessibleName(rowAccessibleName(task_->title(), done));
    setAccessibleDescription(QStringLiteral("Priority ") + QString::number(task_->priority()));
    circle_->setDone(done, animated);
    title_->setStruckOut(done);
    title_->setColor(done ? Palette::inkSecondary() : Palette::ink());
    // A done row dims its badge to half opacity rather than hiding it.
    badge_->setOpacity(done ? doneBadgeOpacity : 1.0);
    update();
}

void TaskRow::setChecking(bool checking) {
    // Only a real change redraws; the circle animates when checking starts, and not when it ends,
    // since by then the task's own state already shows it done.
    if (checking == checking_) return;
    checking_ = checking;
    applyLook(checking);
}

void TaskRow::check() {
    // A completion already under way takes no second click (it would reopen the task).
    if (checking_) return;
    // Reopening happens at once, with no delay and no ding.
    if (task_->isDone()) {
        toggleTaskInStore(task_, QDateTime::currentDateTime());
        applyLook(true);
        return;
    }
    setChecking(true);
    if (ding_) ding_();
    // The wait outlives the row (the page may be replaced meanwhile); it ends by looking the
    // task up again, so a task deleted in the meantime stays deleted.
    QPointer<TaskRow> row(this);
    QPointer<ModelContext> context = context_;
    const TaskPtr task = task_;
    // The timer's context object is the application, not the row, so it fires even if the row is
    // deleted; the row and the context are QPointers checked when it fires, and the lambda holds
    // its own copy of the TaskPtr.
    QTimer::singleShot(checkDelayMs, Qt::PreciseTimer, QCoreApplication::instance(),
                       [row, context, task] {
                           if (context)
                               editAgainstStore(*context, [&] {
                                   finishDelayedCheck(task, *context, QDateTime::currentDateTime());
                               });
                           // checking_ is cleared only after the edit, so the row never flickers
                           // back to open in between.
                           if (row) row->setChecking(false);
                       });
}

void TaskRow::setSelected(bool selected, bool focused, bool current) {
    // Unchanged state triggers no repaint.
    if (selected == selected_ && focused == focused_ && current == current_) return;
    selected_ = selected;
    focused_ = focused;
    current_ = current;
    update();
}

void TaskRow::paintEvent(QPaintEvent*) {
    // Neither selected nor current under focus: nothing is drawn and the parent shows through.
    if (!selected_ && !showsFocusRing()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected_) {
        // A focused list fills the selection with the accent colour at 16% opacity; an unfocused
        // one uses the secondary ink at 12%.
        QColor back = focused_ ? Palette::accent() : Palette::inkSecondary();
        back.setAlphaF(focused_ ? 0.16f : 0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(QRectF(rect()), selectionRadius, selectionRadius);
    }
    // The focus ring is painted after the fill, so it stays visible over the selection.
    if (showsFocusRing()) paintFocusRing(p, QRectF(rect()), selectionRadius);
}

} // namespace quillet
