/*
 * WeekView shows a header with two plan buttons above a sideways-scrolling board: an Unplanned
 * column first, then one column per work day of the week. setState stores the state and a pointer
 * to the context and calls render, unless a card is being dragged; in that case it holds the state
 * until the drag's end queues a render. render rebuilds only the columns whose contents differ and
 * lets CardFlights move cards from the positions they had before. layoutColumns sizes the columns
 * from the viewport width. A wheel over the viewport scrolls the board sideways, and the first
 * show centres today's column.
 */
#include "views/plan/week_view.h"
#include "look/focus_ring.h"
#include "look/page_header.h"
#include "look/palette.h"
#include "look/sheet_host.h"
#include "model/week_rules.h"
#include "views/plan/card_flights.h"
#include "views/plan/day_column.h"
#include "views/plan/follow_up_sheet.h"
#include "views/plan/task_editor.h"
#include "views/plan/task_menu.h"
#include "views/plan/week_board.h"
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quillet {

namespace {
// Bottom margin of the row of columns, in pixels.
constexpr int boardBottomPadding = 100;

// Appends the shortcut in the platform's native spelling, in parentheses, for example "Re-plan the
// rest of the week (Ctrl+Shift+R)" where keys are spelled out.
QString withKey(const QString& text, QKeyCombination key) {
    return text + QStringLiteral(" (") + QKeySequence(key).toString(QKeySequence::NativeText) +
           QLatin1Char(')');
}
} // namespace

WeekView::WeekView(QWidget* parent)
    : TabPage(parent), replan_(new PlanButton(QStringLiteral("Re-plan"),
                                              QStringLiteral("arrow.triangle.2.circlepath"),
                                              [] { return Palette::ink(); })),
      spread_(new PlanButton(QStringLiteral("Spread across the week"),
                             QStringLiteral("square.stack.3d.down.right"),
                             [] { return QColor(Qt::white); })),
      board_(new QScrollArea(this)) {
    // Row widget holding both buttons, handed to the header as its trailing content.
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    replan_->setToolTip(
        withKey(QStringLiteral("Re-plan the rest of the week"), Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    spread_->setToolTip(withKey(QStringLiteral("Lay unplanned tasks out by priority"),
                                Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    for (PlanButton* button : {replan_, spread_}) {
        button->setMinimumHeight(32);
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    // The Spread button's style: white text on the accent colour, with a 2 px border in the focus
    // colour (written with alpha through HexArgb) while it has focus.
    Palette::follow(spread_, [this] {
        spread_->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; "
                           "border: none; border-radius: 8px; padding: 0 14px; }"
                           "QPushButton:focus { border: 2px solid %2; }")
                .arg(Palette::accent().name(), focusOnAccent().name(QColor::HexArgb)));
    });
    // Starts not present; render makes it present only when there are unplanned tasks.
    spread_->setPresent(false);
    // Clicks only emit the page's signals; the shell carries out the re-plan or the spread.
    connect(replan_, &QPushButton::clicked, this, &TabPage::replanWeekRequested);
    connect(spread_, &QPushButton::clicked, this, &TabPage::spreadWeekRequested);

    header_ = new PageHeader(QStringLiteral("This week"), QString(), buttons);
    header_->setContentsMargins(40, 0, 40, 0);
    board_->setFrameShape(QFrame::NoFrame);
    board_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars hidden, the horizontal position changes only through the wheel filter and
    // scrollToToday, both of which set the bar's value directly.
    board_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget's size is set by layoutColumns, not by the scroll area.
    board_->setWidgetResizable(false);
    board_->viewport()->setAutoFillBackground(false);
    // Wheel events that reach the viewport are handled in eventFilter.
    board_->viewport()->installEventFilter(this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(header_);
    page->addWidget(board_, 1);
}

// Width of one column, derived from the current viewport width.
qreal WeekView::columnWidth() const {
    return boardColumnWidth(board_->viewport()->width());
}

void WeekView::setState(const ShellState& state, ModelContext& context) {
    state_ = state;
    context_ = &context;
    // A render during a drag would replace the column that holds the dragged card, so the new
    // state waits in state_ and pending_ marks it.
    if (dragging_) {
        pending_ = true; // the dragged card stays until its drag has ended
        return;
    }
    render();
}

void WeekView::render() {
    // Nothing is shown before the first setState.
    if (!state_) return;
    const ShellState& state = *state_;
    const DateInterval week = weekInterval(state.today, state.weekStart);
    header_->setSubtitle(boardRangeText(week));
    const TaskList unplanned = unplannedTasks(state.tasks);
    spread_->setPresent(!unplanned.empty());

    // One set of callbacks, shared by the cards of every column built in this render.
    TaskCard::Actions actions;
    actions.edit = [this](const TaskPtr& task) { edit(task); };
    actions.followUp = [this](const TaskPtr& task) { followUp(task); };
    actions.ding = [this] { emit chimeRequested(false); };
    actions.menu = [this](const TaskPtr& task, const QPoint& at) { showMenu(task, at); };
    // Dropped tasks are remembered so that the next render's flights treat them as placed by hand.
    actions.dropped = [this](const TaskList& tasks) {
        for (const auto& task : tasks)
            placedByHand_.insert(task.get());
    };
    actions.dragging = [this](bool dragging) {
        dragging_ = dragging;
        if (!dragging && pending_) {
            pending_ = false;
            // Queued for the next event-loop turn rather than run at once, so render starts only
            // after the drag callback has returned.
            QTimer::singleShot(0, this, &WeekView::render);
        }
    };

    // A drop looks among the tasks of the state shown when it happens.
    const auto allTasks = [this] { return state_ ? state_->tasks : TaskList(); };

    // Entry 0 is the Unplanned column (no day); the entries after it follow the work days in
    // order. With n work days there are n + 1 entries, and entry i is meant for columns_[i].
    std::vector<std::pair<std::optional<QDateTime>, TaskList>> wanted{{std::nullopt, unplanned}};
    const DayList days = workDays(week);
    // One list per work day, aligned by index with days; each list is moved into wanted.
    std::vector<TaskList> onDays = tasksOnDays(days, state.tasks);
    for (size_t i = 0; i < days.size(); ++i)
        wanted.emplace_back(days[i], std::move(onDays[i]));

    // The first render builds the content widget, its row layout and the flights layer, which is a
    // child of the content.
    if (!content_) {
        content_ = new QWidget;
        content_->setAutoFillBackground(false);
        row_ = new QHBoxLayout(content_);
        row_->setContentsMargins(int(boardSidePadding), 0, int(boardSidePadding),
                                 boardBottomPadding);
        row_->setSpacing(int(boardColumnGap));
        board_->setWidget(content_);
        flights_ = new CardFlights(content_);
    }
    // Only the columns whose cards changed are made again; a count carries on from the one the
    // column of its day showed.
    std::vector<bool> kept(wanted.size(), false);
    std::vector<DayColumn*> leaving;
    // Only indices that already have a column can be kept; every new index is built.
    for (size_t i = 0; i < wanted.size() && i < columns_.size(); ++i) {
        kept[i] = columns_[i]->shows(wanted[i].first, state.today, wanted[i].second);
        if (!kept[i]) leaving.push_back(columns_[i]);
    }
    // Cards that move fly from where they are drawn now.
    flights_->remember(leaving);
    std::vector<std::pair<DayColumn*, QString>> made;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const auto& [day, list] = wanted[i];
        if (kept[i]) continue;
        // Made in the board's window, so the cards it takes over stay in the window they were
        // in; under the flights, which go over every column.
        auto* fresh = new DayColumn(day, state.today, list, allTasks, actions,
                                    i < columns_.size() ? columns_[i] : nullptr, content_);
        // Keeps the flights layer above every column.
        fresh->stackUnder(flights_);
        if (i < columns_.size()) {
            DayColumn* old = columns_[i];
            // The count text carries over only when the old column showed the same day; otherwise
            // the new count rolls from an empty text.
            made.emplace_back(fresh, sameColumnDay(old->day(), day) ? old->countText() : QString());
            // replaceWidget hands back the old layout item, which is deleted here; the old column
            // is hidden at once and destroyed on a later event-loop turn.
            delete row_->replaceWidget(old, fresh);
            old->hide();
            old->deleteLater();
            columns_[i] = fresh;
        } else {
            made.emplace_back(fresh, QString());
            row_->addWidget(fresh);
            columns_.push_back(fresh);
        }
    }
    // Gives the new columns their fixed width and resizes the content.
    layoutColumns();
    // On screen the new columns take their places now, rather than at the next turn.
    if (content_->isVisible()) {
        // Forces the layout to place the columns now, so they have real positions before they are
        // shown and their cards fly.
        row_->activate();
        for (const auto& [column, _] : made)
            column->show();
    }
    for (const auto& [column, before] : made)
        column->rollCountFrom(before);
    std::vector<DayColumn*> arrived;
    for (const auto& [column, _] : made)
        arrived.push_back(column);
    flights_->fly(arrived, placedByHand_);
    // Cleared so that a drop affects only the render that follows it.
    placedByHand_.clear();
}

void WeekView::layoutColumns() {
    if (!content_) return;
    const int width = int(columnWidth());
    for (DayColumn* column : columns_)
        column->setFixedWidth(width);
    // Example: seven columns 200 px wide, a 12 px gap and 20 px padding on each side give 40 +
    // 1400 + 72 = 1512 px.
    const int total = int(2 * boardSidePadding + columns_.size() * width +
                          (columns_.size() - 1) * boardColumnGap);
    // At least as wide as the viewport and exactly as tall, so the board itself never scrolls
    // vertically.
    content_->setFixedSize(std::max(total, board_->viewport()->width()),
                           board_->viewport()->height());
    // The flights layer covers the whole content area.
    flights_->setGeometry(content_->rect());
}

bool WeekView::eventFilter(QObject* watched, QEvent* event) {
    // The board moves sideways with a sideways wheel, with Shift and the wheel, and with a
    // plain wheel outside the columns' lists (which keep their own vertical turns).
    if (watched == board_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // The axis with the larger movement decides the direction. For a delta of (0, 120), turn
        // is 120, and the value drops by 120 × singleStep / 40, which is three single steps to the
        // left.
        const int turn = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
        if (turn != 0) {
            QScrollBar* bar = board_->horizontalScrollBar();
            bar->setValue(bar->value() - turn * bar->singleStep() / 40);
        }
        // Every wheel event on the viewport is consumed, even one with no movement, so the scroll
        // area never scrolls it itself.
        return true;
    }
    return TabPage::eventFilter(watched, event);
}

void WeekView::resizeEvent(QResizeEvent* event) {
    TabPage::resizeEvent(event);
    // The column width follows the viewport width, so the columns are laid out again.
    layoutColumns();
}

void WeekView::showEvent(QShowEvent* event) {
    TabPage::showEvent(event);
    // Scrolls only on the first show; later shows keep the user's position.
    if (scrolled_) return;
    scrolled_ = true;
    // Deferred one turn so the layout has real sizes before the position is computed.
    QTimer::singleShot(0, this, &WeekView::scrollToToday);
}

void WeekView::scrollToToday() {
    layoutColumns();
    for (DayColumn* column : columns_) {
        if (!column->isToday()) continue;
        const int centre = column->x() + column->width() / 2;
        // Puts the centre of today's column at the centre of the viewport; the scroll bar clamps
        // the value at either end. Nothing moves if no column is today.
        board_->horizontalScrollBar()->setValue(centre - board_->viewport()->width() / 2);
        return;
    }
}

void WeekView::showMenu(const TaskPtr& task, const QPoint& at) {
    // Needs a state and a live context; context_ is a QPointer, so it is null once the context is
    // gone.
    if (!context_ || !state_) return;
    TaskMenu menu(
        {task}, state_->today, state_->weekStart, [this](const TaskPtr& t) { edit(t); },
        [this](const TaskPtr& t) { followUp(t); }, *context_);
    menu.makeMenu(this)->popup(at);
}

void WeekView::edit(const TaskPtr& task) {
    SheetHost* host = SheetHost::of(this);
    // At most one editor at a time: editing_ becomes null when the editor is destroyed, and only
    // then can another open.
    if (!task || !context_ || !state_ || !host || editing_) return;
    editing_ = new TaskEditor(task, state_->today, state_->weekStart, *context_);
    connect(editing_, &TaskEditor::chimeRequested, this, &TabPage::chimeRequested);
    host->present(editing_, editing_->sheetSize());
}

void WeekView::followUp(const TaskPtr& task) {
    SheetHost* host = SheetHost::of(this);
    if (!task || !context_ || !state_ || !host || followingUp_) return;
    // Opens only one follow-up sheet at a time, in the same way as the editor; it is given an
    // empty callback.
    followingUp_ = new FollowUpSheet(task, state_->today, state_->weekStart, *context_, [] {});
    connect(followingUp_, &FollowUpSheet::chimeRequested, this, &TabPage::chimeRequested);
    host->present(followingUp_, FollowUpSheet::sheetSize());
}

} // namespace quillet
