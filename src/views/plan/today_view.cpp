/*
 * Builds the Today page as a centred column of header, progress line and a stacked body that shows
 * either the task list or the empty day, and turns each new shell state into titles, progress and
 * list parts. Until setState has run, context_ is null, so the menu has no items to act on and
 * edit, followUp and the removal in deleteSelection do nothing. Key presses reach handleKey
 * through the list's key handler, and each key action resolves the list's selected ids to tasks
 * through tasksFor. The editor and the follow-up sheet are presented on the window's SheetHost, at
 * most one of each at a time. A fall in the open count can raise the all-done card, which covers
 * the whole page.
 */
#include "views/plan/today_view.h"
#include "look/page_header.h"
#include "look/palette.h"
#include "look/progress_line.h"
#include "look/sheet_host.h"
#include "model/store_toggles.h"
#include "model/streaks.h"
#include "views/plan/all_done.h"
#include "views/plan/empty_day.h"
#include "views/plan/follow_up_sheet.h"
#include "views/plan/task_editor.h"
#include "views/plan/task_menu.h"
#include "views/plan/task_row.h"
#include "views/plan/today_list.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {
// Pixel measures of the page: the column's widest width, the side and bottom margins, and the gap
// between the progress line and the body.
constexpr int maxColumnWidth = 680;
constexpr int sidePadding = 40;
constexpr int bottomPadding = 96;
constexpr int belowProgress = 14;

// Shift alone is not a command modifier, so shift-space still reaches spacePressed, while Ctrl,
// Alt or Meta send the key on untouched.
bool hasCommandModifier(const QKeyEvent* event) {
    return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}
} // namespace

TodayView::TodayView(QWidget* parent)
    : TabPage(parent), header_(new PageHeader(QString(), QString())), progress_(new ProgressLine),
      body_(new QStackedWidget),
      list_(new TodayList([this](const TaskPtr& task) { return makeRow(task); })),
      empty_(new EmptyDay([this] { emit newItemRequested(); })) {
    auto* column = new QWidget;
    column->setMaximumWidth(maxColumnWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(header_);
    stack->addWidget(progress_);
    stack->addSpacing(belowProgress);
    stack->addWidget(body_, 1);
    body_->addWidget(list_);
    body_->addWidget(empty_);

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(sidePadding, 0, sidePadding, bottomPadding);
    // The column takes the width up to its maximum; what is left goes evenly to both sides.
    constexpr int columnStretch = 1000;
    page->addStretch(1);
    page->addWidget(column, columnStretch);
    page->addStretch(1);

    // A false return leaves the key to the list itself, so arrows and select all keep working.
    list_->setKeyHandler([this](QKeyEvent* event) { return handleKey(event); });
    connect(list_, &TodayList::rowsDoubleClicked, this, &TodayView::doubleClicked);
    connect(list_, &TodayList::menuRequested, this,
            [this](const QSet<QUuid>& ids, const QPoint& at) { menu(ids)->popup(at); });
    // Focusing the page focuses the list, so its keys work.
    setFocusProxy(list_);
}

// Dereferences context_, which setState stores before it calls list_->setParts.
TaskRow* TodayView::makeRow(const TaskPtr& task) {
    return new TaskRow(task, *context_, [this] { emit chimeRequested(false); });
}

void TodayView::setState(const ShellState& state, ModelContext& context) {
    context_ = &context;
    tasks_ = state.tasks;
    today_ = state.today;
    weekStart_ = state.weekStart;
    // Parts come first because the header, progress line, list and body below are all derived from
    // them.
    parts_ = todayParts(tasks_, today_);

    const qsizetype done = parts_.doneCount();
    const qsizetype total = parts_.total();
    header_->setTitle(todayTitle(today_));
    // With 3 of 5 tasks done, the subtitle and the progress value are both built from done = 3 and
    // total = 5.
    header_->setSubtitle(todaySubtitle(today_, done, total));
    progress_->setShown(total > 0);
    // Animates only when a previous state exists and the page is visible; the first state, or one
    // arriving while hidden, sets the bar straight.
    progress_->setValue(todayProgress(done, total), hasState_ && isVisible());
    list_->setParts(parts_.open, parts_.followUps, parts_.done);
    showBody();
    // Keeps an open editor's idea of today and the week start in step with the new state.
    if (editing_) editing_->setToday(today_, weekStart_);

    const qsizetype open = qsizetype(parts_.open.size());
    // The first state is skipped, so a day that is already finished raises no card; from the
    // second state on, for example open going from 1 to 0 calls openCountChanged(1, 0).
    if (hasState_ && open != openCount_) openCountChanged(openCount_, open);
    openCount_ = open;
    hasState_ = true;
}

void TodayView::showBody() {
    QWidget* wanted = parts_.dayList.empty() ? static_cast<QWidget*>(empty_) : list_;
    // Returning early keeps focus from being moved on every state while the body stays the same.
    if (body_->currentWidget() == wanted) return;
    // Read before the switch, because switching hides the shown page, which can move the focus; no
    // focus at all also counts as here.
    const bool focusWasHere =
        !QApplication::focusWidget() || isAncestorOf(QApplication::focusWidget());
    body_->setCurrentWidget(wanted);
    // Rows are back: the keys work at once, unless the focus is elsewhere (quick add).
    if (wanted == list_ && focusWasHere && isVisible()) list_->setFocus(Qt::OtherFocusReason);
}

QString TodayView::title() const {
    return header_->title();
}

QString TodayView::subtitle() const {
    return header_->subtitle();
}

EmptyDay* TodayView::emptyDay() const {
    return body_->currentWidget() == empty_ ? empty_ : nullptr;
}

AllDone* TodayView::allDone() const {
    // A card that is leaving counts as gone, and the QPointer reads null once the card is deleted.
    return allDone_ && !allDone_->isLeaving() ? allDone_.data() : nullptr;
}

TaskEditor* TodayView::editor() const {
    return editing_;
}

FollowUpSheet* TodayView::followUpSheet() const {
    return followingUp_;
}

TaskList TodayView::tasksFor(const QSet<QUuid>& ids) const {
    return quillet::selectedTasks(ids, tasks_, parts_.dayList);
}

TaskList TodayView::selectedTasks() const {
    return tasksFor(list_->selection());
}

bool TodayView::handleKey(QKeyEvent* event) {
    if (hasCommandModifier(event)) return false;
    switch (event->key()) {
    case Qt::Key_Space:
        // An auto-repeated space returns false so holding the key does not toggle the tasks over
        // and over; the key goes on.
        if (event->isAutoRepeat()) return false;
        return spacePressed(event->modifiers() & Qt::ShiftModifier);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return returnPressed();
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return deleteSelection();
    default:
        break;
    }
    const QString text = event->text();
    // Which digits mean a priority is left to priorityForKeyText; an unmapped digit returns false
    // and the key goes on.
    if (!text.isEmpty() && text.front().isDigit()) return digitPressed(text);
    return false;
}

bool TodayView::spacePressed(bool shift) {
    const TaskList selected = selectedTasks();
    if (selected.empty()) return false;
    // Shift-space opens the follow-up sheet for the first selected task that is not done, and
    // declines if every selected task is done.
    if (shift) {
        for (const auto& task : selected)
            if (!task->isDone()) {
                followUp(task);
                return true;
            }
        return false;
    }
    bool anyDone = false;
    // The result of toggleEach decides whether the chime plays.
    const auto toggle = [&] { anyDone = toggleEach(selected); };
    if (context_)
        editAgainstStore(*context_, toggle);
    else
        toggle();
    if (anyDone) emit chimeRequested(false);
    return true;
}

bool TodayView::returnPressed() {
    const TaskList selected = selectedTasks();
    if (selected.empty()) return false;
    // Only the first selected task is edited.
    edit(selected.front());
    return true;
}

bool TodayView::digitPressed(const QString& text) {
    const TaskList selected = selectedTasks();
    if (selected.empty()) return false;
    const auto priority = priorityForKeyText(text);
    if (!priority) return false;
    for (const auto& task : selected)
        task->setPriority(*priority);
    return true;
}

// Returns true even with nothing selected, so Delete and Backspace never reach the list.
bool TodayView::deleteSelection() {
    if (context_)
        for (const auto& task : selectedTasks())
            context_->remove(task);
    // Clears the selection so the removed ids do not linger in it.
    list_->clearSelection();
    return true;
}

void TodayView::doubleClicked(const QSet<QUuid>& ids) {
    const TaskList tasks = tasksFor(ids);
    if (!tasks.empty()) edit(tasks.front());
}

QMenu* TodayView::menu(const QSet<QUuid>& ids) {
    if (!context_) return new QMenu(this); // before the first state: nothing to act on
    const TaskList tasks = tasksFor(ids);
    TaskMenu taskMenu(
        tasks, today_, weekStart_, [this](const TaskPtr& task) { edit(task); },
        [this](const TaskPtr& task) { followUp(task); }, *context_);
    QMenu* menu = taskMenu.makeMenu(this);
    // Without tasks its items have nothing to act on.
    if (tasks.empty())
        for (QAction* action : menu->actions())
            action->setEnabled(false);
    return menu;
}

void TodayView::edit(const TaskPtr& task) {
    SheetHost* host = SheetHost::of(this);
    // A request while editing_ still points to a live editor is ignored; once the editor is
    // deleted the QPointer reads null and the next request goes through.
    if (!task || !context_ || !host || editing_) return;
    editing_ = new TaskEditor(task, today_, weekStart_, *context_);
    connect(editing_, &TaskEditor::chimeRequested, this, &TabPage::chimeRequested);
    host->present(editing_, editing_->sheetSize());
}

void TodayView::followUp(const TaskPtr& task) {
    SheetHost* host = SheetHost::of(this);
    // As with edit, only one follow-up sheet at a time, and only under a SheetHost.
    if (!task || !context_ || !host || followingUp_) return;
    followingUp_ = new FollowUpSheet(task, today_, weekStart_, *context_, [] {});
    connect(followingUp_, &FollowUpSheet::chimeRequested, this, &TabPage::chimeRequested);
    host->present(followingUp_, FollowUpSheet::sheetSize());
}

void TodayView::openCountChanged(qsizetype from, qsizetype to) {
    // Whether to celebrate is decided from the old and new open counts together with the size of
    // the day's list.
    if (!celebrates(from, to, qsizetype(parts_.dayList.size()))) return;
    setCelebrate(true);
    emit chimeRequested(true);
}

void TodayView::setCelebrate(bool celebrate) {
    // Repeated calls with the same value do nothing, so a second celebrate while the card is up
    // adds no card.
    if (celebrate == celebrate_) return;
    celebrate_ = celebrate;
    if (!celebrate_) {
        if (allDone_) allDone_->leave();
        return;
    }
    // A card still fading away is sent off before the new one takes its place.
    if (allDone_) allDone_->leave(); // one still fading away
    const qint64 streak = taskStreak(tasks_, today_).current;
    allDone_ = new AllDone(
        streak, [this] { setCelebrate(false); }, this);
    allDone_->setGeometry(rect());
    allDone_->show();
    allDone_->raise();
}

void TodayView::showEvent(QShowEvent* event) {
    TabPage::showEvent(event);
    // The keys work without a click first, unless the user is typing elsewhere (quick add).
    QWidget* focus = QApplication::focusWidget();
    // Only a focused line or text edit outside this page keeps the focus; any other focused widget
    // gives way to the list.
    const bool typingElsewhere = focus && !isAncestorOf(focus) &&
                                 (focus->inherits("QLineEdit") || focus->inherits("QTextEdit"));
    if (!typingElsewhere) list_->setFocus(Qt::OtherFocusReason);
}

void TodayView::resizeEvent(QResizeEvent* event) {
    TabPage::resizeEvent(event);
    // Keeps the card covering the whole page.
    if (allDone_) allDone_->setGeometry(rect());
}

} // namespace quillet
