/*
 * Shows the Today page's tasks in a scroll area as TaskRow widgets in three parts (open,
 * follow-ups, done), with section headers and a key legend at the end. setParts reuses rows by
 * task pointer, makes missing ones through the row factory, sends rows whose task left out through
 * RowMotion, and lays out again only when the widget sequence changed. The selection is kept as
 * task ids plus a current id and an anchor id, so it survives row rebuilding; clicks, arrow keys
 * and select-all all end in setSelection, which announces changes and emits selectionChanged, and
 * showSelection, which pushes the state into the rows. Mouse and paint events of the content
 * widget are handled through the event filter.
 */
#include "views/plan/today_list.h"
#include "look/focus_ring.h"
#include "look/hint.h"
#include "look/palette.h"
#include "look/row_motion.h"
#include "views/plan/task_row.h"
#include <QAccessible>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillet {

namespace {
constexpr int headerPixels = 12;
constexpr int headerTop = 14;
constexpr int headerBottom = 4;
constexpr int rowSpacing = 2;
constexpr int legendTop = 18;
constexpr int legendBottom = 8;
constexpr int legendSpacing = 14;
constexpr qreal focusRingRadius = 8;

// The label recolours itself on every palette change, so the header grey follows the theme.
QLabel* sectionHeader(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(headerPixels);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    label->setContentsMargins(6, headerTop, 6, headerBottom);
    Palette::follow(label, [label] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Palette::inkSecondary());
        label->setPalette(p);
    });
    return label;
}

// A centred row of key hints, always placed after the last section.
QWidget* keyLegend() {
    auto* legend = new QWidget;
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, legendTop, 0, legendBottom);
    row->setSpacing(legendSpacing);
    row->addStretch(1);
    row->addWidget(new Hint(QStringLiteral("↑↓"), QStringLiteral("Select")));
    row->addWidget(new Hint(QStringLiteral("space"), QStringLiteral("Done")));
    row->addWidget(new Hint(QStringLiteral("⇧space"), QStringLiteral("Done for now")));
    row->addWidget(new Hint(QStringLiteral("1–0"), QStringLiteral("Priority")));
    row->addWidget(new Hint(QStringLiteral("⏎"), QStringLiteral("Edit")));
    row->addWidget(new Hint(QStringLiteral("⌫"), QStringLiteral("Delete")));
    row->addStretch(1);
    return legend;
}
} // namespace

TodayList::TodayList(RowFactory makeRow, QWidget* parent)
    : QScrollArea(parent), makeRow_(std::move(makeRow)), content_(new QWidget),
      layout_(new QVBoxLayout(content_)), followUpsHeader_(sectionHeader("Follow-ups")),
      doneHeader_(sectionHeader("Done")), legend_(keyLegend()), motion_(new RowMotion(content_)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    installAccessibleLists();
    renewAccessibleInterface(this);
    setAccessibleName(QStringLiteral("Today"));
    // The list draws no background of its own: the page shows through.
    viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(rowSpacing);
    // The headers and the legend belong to the content widget for the list's whole life and are
    // reused by every layout.
    for (QWidget* w :
         {static_cast<QWidget*>(followUpsHeader_), static_cast<QWidget*>(doneHeader_), legend_})
        w->setParent(content_);
    followUpsHeader_->hide();
    doneHeader_->hide();
    // The filter on the content widget is where clicks, double clicks, context menus and the
    // list's focus ring are handled.
    content_->installEventFilter(this);
    // A slim bar without arrows, in the page's own greys.
    Palette::follow(this, [this] {
        QColor handle = Palette::inkSecondary();
        handle.setAlphaF(0.45f);
        verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                           "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                           " min-height: 28px; margin: 0 1px; }"
                           "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                           "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                .arg(handle.name(QColor::HexArgb)));
    });
    setWidget(content_);
    // While rows leave, the list keeps its length and shrinks with them, so the rows and the
    // legend at its end glide instead of being cut off.
    motion_->setFollowsHeight(true);
    // Before any parts arrive, only the legend is laid out.
    relayout({legend_});
}

TaskRow* TodayList::rowFor(const TodoTask* task) const {
    // Rows are looked up by the record's raw pointer, so the same TaskPtr record always maps to
    // the same row.
    const auto found = rowsByTask_.find(task);
    return found == rowsByTask_.end() ? nullptr : found->second;
}

TaskRow* TodayList::currentRow() const {
    const qsizetype at = indexOf(current_);
    // A null current id, or one no row shows, gives nullptr.
    return at < 0 ? nullptr : order_[size_t(at)];
}

bool TodayList::isAccessibleRowSelected(const QWidget* row) const {
    // A widget that is not one of the ordered rows counts as not selected.
    for (TaskRow* r : order_)
        if (r == row) return selection_.contains(r->task()->id());
    return false;
}

QWidget* TodayList::accessibleCurrentRow() const {
    return currentRow();
}

void TodayList::setParts(const TaskList& open, const TaskList& followUps, const TaskList& done) {
    // Positions are remembered before anything changes, so play can later move rows from where
    // they were.
    motion_->remember(laidOut_);
    std::unordered_map<const TodoTask*, TaskRow*> kept;
    std::vector<TaskRow*> order;
    std::vector<QWidget*> widgets;
    auto place = [&](const TaskList& tasks) {
        for (const auto& task : tasks) {
            // operator[] inserts a null entry for a new record; a non-null entry means this record
            // was already placed during this call.
            TaskRow*& row = kept[task.get()];
            if (row) continue; // the same record twice: one row
            const auto found = rowsByTask_.find(task.get());
            // A reused row is taken out of rowsByTask_, so afterwards that map holds only rows
            // whose task is no longer listed.
            if (found != rowsByTask_.end()) {
                row = found->second;
                rowsByTask_.erase(found);
                row->refresh();
            } else {
                // Only records with no existing row get a new one, parented to the content widget.
                row = makeRow_(task);
                row->setParent(content_);
            }
            order.push_back(row);
            widgets.push_back(row);
        }
    };
    place(open);
    // A header goes in only when its section has tasks; the done header works the same way.
    if (!followUps.empty()) widgets.push_back(followUpsHeader_);
    place(followUps);
    if (!done.empty()) widgets.push_back(doneHeader_);
    place(done);
    widgets.push_back(legend_);

    for (auto& [task, row] : rowsByTask_) { // rows whose task left the list
        // Each leaving row goes to motion_ first, then is hidden at once and deleted later.
        motion_->leave(row);
        row->hide();
        row->deleteLater();
    }
    rowsByTask_ = std::move(kept);
    order_ = std::move(order);
    // wasFilled is false only on the first call, which is what play receives for the very first
    // fill.
    const bool wasFilled = std::exchange(filled_, true);
    // The layout is rebuilt only when the widget sequence differs; a change of titles or
    // priorities alone just refreshes rows in place.
    if (widgets != laidOut_) {
        for (QWidget* header :
             {static_cast<QWidget*>(followUpsHeader_), static_cast<QWidget*>(doneHeader_)})
            if (std::find(widgets.begin(), widgets.end(), header) == widgets.end())
                motion_->leave(header);
        relayout(widgets);
        // Rows that moved glide from where they were, new ones fade in.
        layout_->activate();
        motion_->play(widgets, wasFilled);
        // Assistive technology is told that the children were reordered.
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }

    // Ids no row shows any more leave the selection, so keys never reach a task out of sight.
    QSet<QUuid> shown;
    for (TaskRow* row : order_)
        shown.insert(row->task()->id());
    // Example: selection {A, B}, and B's row is gone, leaves {A}.
    QSet<QUuid> kept_ids = selection_;
    kept_ids.intersect(shown);
    // current_ is cleared first, so a lost anchor falls back to the new current, which is null
    // when both were lost.
    if (!shown.contains(current_)) current_ = QUuid();
    if (!shown.contains(anchor_)) anchor_ = current_;
    setSelection(kept_ids);
    // showSelection runs even when setSelection returned early on equal ids, since current_ may
    // have changed.
    showSelection();
}

void TodayList::relayout(const std::vector<QWidget*>& widgets) {
    // takeAt removes layout items only; the widgets stay children of the content widget.
    while (QLayoutItem* item = layout_->takeAt(0))
        delete item;
    for (QWidget* w : {static_cast<QWidget*>(followUpsHeader_), static_cast<QWidget*>(doneHeader_)})
        w->setVisible(std::find(widgets.begin(), widgets.end(), w) != widgets.end());
    for (QWidget* w : widgets) {
        layout_->addWidget(w);
        w->show();
    }
    // The trailing stretch keeps the rows at the top when they are shorter than the view.
    layout_->addStretch(1);
    // laidOut_ is what the next setParts compares against and what motion_ remembers.
    laidOut_ = widgets;
}

void TodayList::setSelection(const QSet<QUuid>& ids) {
    // An unchanged selection sends no announcement and no selectionChanged.
    if (ids == selection_) return;
    std::vector<QWidget*> added, removed;
    for (TaskRow* row : order_) {
        const QUuid id = row->task()->id();
        // Added and removed rows are collected in display order, and only among rows shown now.
        if (ids.contains(id) && !selection_.contains(id)) added.push_back(row);
        if (!ids.contains(id) && selection_.contains(id)) removed.push_back(row);
    }
    selection_ = ids;
    showSelection();
    announceSelection(added, removed);
    emit selectionChanged();
}

void TodayList::showSelection() {
    const bool focused = hasFocus();
    TaskRow* current = currentRow();
    for (TaskRow* row : order_)
        row->setSelected(selection_.contains(row->task()->id()), focused, row == current);
    content_->update(); // the list's own focus ring
}

qsizetype TodayList::indexOf(const QUuid& id) const {
    // A null id never matches a row.
    if (id.isNull()) return -1;
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i]->task()->id() == id) return qsizetype(i);
    return -1;
}

TaskRow* TodayList::rowAt(const QPoint& contentPos) const {
    for (TaskRow* row : order_)
        if (row->isVisible() && row->geometry().contains(contentPos)) return row;
    return nullptr;
}

void TodayList::selectRange(const QUuid& from, const QUuid& to) {
    qsizetype a = indexOf(from);
    qsizetype b = indexOf(to);
    // Missing `from` falls back to `to`, so only that row is selected; when both are missing a and
    // b are -1, the loop stops at once and the selection becomes empty. Example: from at 4 and to
    // at 1 are swapped, selecting indexes 1 to 4.
    if (a < 0) a = b;
    if (a > b) std::swap(a, b);
    QSet<QUuid> ids;
    for (qsizetype i = a; i <= b && i >= 0; ++i)
        ids.insert(order_[size_t(i)]->task()->id());
    setSelection(ids);
}

void TodayList::clickRow(TaskRow* row, Qt::KeyboardModifiers modifiers) {
    const QUuid id = row->task()->id();
    // Ctrl toggles one id and moves both anchor and current there.
    if (modifiers & Qt::ControlModifier) {
        QSet<QUuid> ids = selection_;
        if (ids.contains(id))
            ids.remove(id);
        else
            ids.insert(id);
        anchor_ = current_ = id;
        setSelection(ids);
    } else if (modifiers & Qt::ShiftModifier) {
        // Shift extends from the anchor, which stays where it was; with no anchor only the clicked
        // row is selected.
        current_ = id;
        selectRange(anchor_.isNull() ? id : anchor_, id);
    } else {
        // A plain click selects just this row and makes it the new anchor.
        anchor_ = current_ = id;
        setSelection({id});
    }
    showSelection();
    announceCurrentRow(this, row);
}

// With no current row, Up starts at the last row and Down at the first; otherwise the move is
// clamped, so Up on row 0 stays on 0. Other keys return false and go on to the remaining handlers.
bool TodayList::moveCurrent(int key, Qt::KeyboardModifiers modifiers) {
    if (order_.empty()) return false;
    const qsizetype last = qsizetype(order_.size()) - 1;
    const qsizetype at = indexOf(current_);
    qsizetype next = at;
    switch (key) {
    case Qt::Key_Up:
        next = at < 0 ? last : std::max<qsizetype>(0, at - 1);
        break;
    case Qt::Key_Down:
        next = at < 0 ? 0 : std::min(last, at + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        return false;
    }
    TaskRow* row = order_[size_t(next)];
    current_ = row->task()->id();
    // Shift with an anchor extends the range; any other move selects only the new row and resets
    // the anchor.
    if ((modifiers & Qt::ShiftModifier) && !anchor_.isNull()) {
        selectRange(anchor_, current_);
    } else {
        anchor_ = current_;
        setSelection({current_});
    }
    showSelection();
    ensureWidgetVisible(row, 0, 0);
    announceCurrentRow(this, row);
    return true;
}

void TodayList::keyPressEvent(QKeyEvent* event) {
    // Keys held with Ctrl, Alt or Meta are never taken as moves, so those combinations reach the
    // key handler.
    const Qt::KeyboardModifiers commandKeys =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->matches(QKeySequence::SelectAll)) {
        QSet<QUuid> all;
        for (TaskRow* row : order_)
            all.insert(row->task()->id());
        setSelection(all);
        return;
    }
    if (!(event->modifiers() & commandKeys) && moveCurrent(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // The host's handler gets the remaining keys and returns true for the ones it used.
    if (keyHandler_ && keyHandler_(event)) {
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event); // page keys scroll; the rest go on to the page
}

void TodayList::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard: the menu of the selection, beside its first row.
    QPoint at = viewport()->mapToGlobal(viewport()->rect().center());
    // The first selected row in display order is scrolled into view and the menu opens a quarter
    // of its width in, halfway down.
    for (TaskRow* row : order_)
        if (selection_.contains(row->task()->id())) {
            ensureWidgetVisible(row, 0, 0);
            at = row->mapToGlobal(QPoint(row->width() / 4, row->height() / 2));
            break;
        }
    event->accept();
    // The signal is sent even for an empty selection; the receiver decides what that means.
    emit menuRequested(selection_, at);
}

void TodayList::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    // The rows redraw with the focused colours and ring.
    showSelection();
    // After the list's own focus change, so a screen reader lands on the row.
    announceCurrentRow(this, currentRow(), true);
}

void TodayList::focusOutEvent(QFocusEvent* event) {
    QScrollArea::focusOutEvent(event);
    // The rows go back to their unfocused colours and drop the ring.
    showSelection();
}

bool TodayList::eventFilter(QObject* watched, QEvent* event) {
    // Only the content widget's events are handled here; everything else goes to the base class.
    if (watched != content_) return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // With the keyboard focus here but no row to move from, the list itself shows the
        // focus, around what is in view; the rows paint over it.
        if (hasFocus() && !currentRow()) {
            QPainter p(content_);
            // When the content is scrolled its position is negative, so -pos is the view's
            // top-left in content coordinates. Example: scrolled by 120 pixels, pos is (0, -120)
            // and the ring starts at y = 120.
            paintFocusRing(p, QRectF(QRect(-content_->pos(), viewport()->size())), focusRingRadius);
        }
        // Returning false lets the normal paint go on, so the rows draw over the ring.
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses that reach the content widget, including those a row passes on, are matched to a
        // row by position.
        TaskRow* row = rowAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton) {
            if (row)
                clickRow(row, mouse->modifiers());
            else if (!(mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
                clearSelection();
        }
        // Any press focuses the list; returning true keeps the event from going further.
        setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TaskRow* row = rowAt(mouse->position().toPoint());
        if (row && mouse->button() == Qt::LeftButton) {
            const QUuid id = row->task()->id();
            // A double click on a selected row opens the whole selection, on any other row just
            // that row.
            emit rowsDoubleClicked(selection_.contains(id) ? selection_ : QSet<QUuid>{id});
        }
        return true;
    }
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        TaskRow* row = rowAt(menu->pos());
        // A right click on an unselected row first selects it alone; a right click inside the
        // selection keeps it.
        if (row && !selection_.contains(row->task()->id())) clickRow(row, Qt::NoModifier);
        // A right click on empty space asks for a menu with an empty set.
        emit menuRequested(row ? selection_ : QSet<QUuid>(), menu->globalPos());
        return true;
    }
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

} // namespace quillet
