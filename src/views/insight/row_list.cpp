/*
 * Keeps rows_ (id and widget) in a vertical box ahead of a trailing stretch. It tracks the
 * selection, the anchor and the cursor by id, so they survive a reorder, and setRows drops any id
 * no longer shown. Every selection change goes through select, which repaints, tells accessibility
 * which rows were added and removed, and emits selectionChanged. A mouse press picks rows and
 * records pressIndex_; moving far enough turns the press into a drag that tracks dropGap_; the
 * release then either reports a move or finishes the click. paintEvent draws the selection fills,
 * the focus ring and the drop line on the list itself.
 */
#include "views/insight/row_list.h"
#include "look/focus_ring.h"
#include "look/palette.h"
#include "look/row_motion.h"
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace quillet {

namespace {
constexpr qreal selectionRadius = 7;
constexpr qreal dropLineWidth = 2;
constexpr qreal dropDotRadius = 3.5;
} // namespace

RowList::RowList(SelectionMode mode, QWidget* parent)
    : QWidget(parent), mode_(mode), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // setRows inserts each row at count() − 1, so the rows always stay ahead of this stretch.
    layout_->addStretch(1); // rows keep their height when the list is held taller
    setFocusPolicy(Qt::StrongFocus);
    // At least as tall as its rows, and taller where a row wraps (height for width).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    Palette::follow(this, [this] { update(); });
    installAccessibleLists();
    renewAccessibleInterface(this);
}

std::vector<QWidget*> RowList::accessibleItems() const {
    std::vector<QWidget*> items;
    for (const Row& row : rows_)
        items.push_back(row.widget);
    return items;
}

// The search is linear; a widget that is not one of the rows reports unselected.
bool RowList::isAccessibleRowSelected(const QWidget* row) const {
    for (const Row& r : rows_)
        if (r.widget == row) return selection_.contains(r.id);
    return false;
}

QWidget* RowList::accessibleCurrentRow() const {
    const int at = indexOf(cursor_);
    return at < 0 ? nullptr : rowWidget(at);
}

void RowList::setMotion(bool on) {
    if (on == bool(motion_)) return;
    if (on) {
        motion_ = new RowMotion(this);
        motion_->setFollowsHeight(true);
    } else {
        motion_->finish();
        // std::exchange clears motion_ as it deletes, so motion() reads null right away.
        delete std::exchange(motion_, nullptr);
    }
}

void RowList::setRows(const std::vector<Row>& rows, bool animated) {
    RowMotion* motion = animated ? motion_ : nullptr;
    // The rows' current places are remembered before the layout is touched.
    if (motion) motion->remember(accessibleItems());
    QSet<QWidget*> kept;
    for (const Row& row : rows)
        kept.insert(row.widget);
    // Pictures of the rows that go are taken while the layout is still as drawn.
    if (motion)
        for (const Row& old : rows_)
            if (!kept.contains(old.widget)) motion->leave(old.widget);
    // Every old widget leaves the layout. Kept ones go back in below in the new order; the rest
    // are hidden and handed to deleteLater, which defers their destruction to the event loop.
    for (const Row& old : rows_) {
        layout_->removeWidget(old.widget);
        if (kept.contains(old.widget)) continue;
        old.widget->hide();
        old.widget->deleteLater();
    }
    rows_ = rows;
    QSet<QUuid> shown;
    std::vector<QWidget*> widgets;
    for (const Row& row : rows_) {
        // Qt hides a widget when it is re-parented, so show() follows.
        row.widget->setParent(this);
        layout_->insertWidget(layout_->count() - 1, row.widget);
        row.widget->show();
        shown.insert(row.id);
        widgets.push_back(row.widget);
    }
    // A drag in progress ends when the rows change under it.
    dragging_ = false;
    pressIndex_ = -1;
    const QSet<QUuid> before = selection_;
    selection_.intersect(shown);
    if (!shown.contains(anchor_)) anchor_ = QUuid();
    if (!shown.contains(cursor_)) cursor_ = QUuid();
    // The layout is settled here so that the new geometries exist before the motion plays toward
    // them.
    layout_->activate();
    if (motion)
        motion->play(widgets);
    else if (motion_)
        motion_->finish();
    updateGeometry();
    update();
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    // The signal is emitted only when rows that left took ids out of the selection; a plain
    // reorder emits nothing.
    if (selection_ != before) emit selectionChanged();
}

int RowList::indexOf(const QUuid& id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return int(i);
    return -1;
}

// The widget's geometry, in list coordinates; the index must be valid.
QRect RowList::rowRect(int index) const {
    return rows_[size_t(index)].widget->geometry();
}

int RowList::rowAt(const QPoint& pos) const {
    for (int i = 0; i < count(); ++i)
        if (rowRect(i).contains(pos)) return i;
    return -1;
}

// The order follows rows_, not the set.
std::vector<QUuid> RowList::selectedIds() const {
    std::vector<QUuid> ids;
    for (const Row& row : rows_)
        if (selection_.contains(row.id)) ids.push_back(row.id);
    return ids;
}

void RowList::select(const QSet<QUuid>& ids) {
    // An unchanged set skips the repaint and the signal. Added and removed rows are collected only
    // among the rows shown.
    if (ids == selection_) return;
    std::vector<QWidget*> added, removed;
    for (const Row& row : rows_) {
        if (ids.contains(row.id) && !selection_.contains(row.id)) added.push_back(row.widget);
        if (!ids.contains(row.id) && selection_.contains(row.id)) removed.push_back(row.widget);
    }
    selection_ = ids;
    update();
    announceSelection(added, removed);
    emit selectionChanged();
}

void RowList::setSelection(const QSet<QUuid>& ids) {
    QSet<QUuid> shown;
    for (const Row& row : rows_)
        if (ids.contains(row.id)) shown.insert(row.id);
    // QSet iteration order is unspecified, so which single id survives does not depend on the
    // order the ids were given in.
    if (mode_ == SelectionMode::single && shown.size() > 1) shown = {*shown.begin()};
    select(shown);
}

void RowList::clearSelection() {
    select({});
}

void RowList::selectRange(int from, int to) {
    QSet<QUuid> ids;
    // Both ends are included, in either order: selectRange(4, 1) selects rows 1 to 4.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        ids.insert(id(i));
    select(ids);
}

// Rebuilds the order with the moved rows taken out and reinserted. Example: from {1, 2}, to 4,
// count 5 gives order [0, 3, 4] and insertAt 2, so the result is [0, 3, 1, 2, 4], which has
// changed. For from {1} with to 1 or 2, insertAt becomes 1 and nothing moves.
bool RowList::movesAnything(const std::set<int>& from, int to, int count) {
    std::vector<int> order, moved;
    int insertAt = to;
    for (int i = 0; i < count; ++i) {
        if (from.count(i)) {
            moved.push_back(i);
            // Each moved row above the gap shifts the gap up by one, because it is removed first.
            if (i < to) --insertAt;
        } else {
            order.push_back(i);
        }
    }
    insertAt = std::clamp(insertAt, 0, int(order.size()));
    order.insert(order.begin() + insertAt, moved.begin(), moved.end());
    for (int i = 0; i < count; ++i)
        if (order[size_t(i)] != i) return true;
    return false;
}

// Counts the rows whose centre lies above y, so the gap flips at a row's middle: a y below row 2's
// centre but above row 3's gives 3. This relies on the rows being laid out top to bottom.
int RowList::gapAt(int y) const {
    int gap = 0;
    for (int i = 0; i < count(); ++i)
        if (rowRect(i).center().y() < y) gap = i + 1;
    return gap;
}

void RowList::revealRow(int index) {
    // Scrolls the nearest enclosing scroll area, with an 8 px vertical margin; without one,
    // nothing happens.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(rowWidget(index), 0, 8);
            return;
        }
}

void RowList::moveCursor(int index, bool extend) {
    if (count() == 0) return;
    // Clamping keeps Up on the first row and Down on the last. Extending needs multiple mode and
    // an anchor still shown; otherwise the cursor becomes the new anchor and the only selected
    // row.
    index = std::clamp(index, 0, count() - 1);
    cursor_ = id(index);
    if (extend && mode_ == SelectionMode::multiple && indexOf(anchor_) >= 0) {
        selectRange(indexOf(anchor_), index);
    } else {
        anchor_ = cursor_;
        select({cursor_});
    }
    revealRow(index);
    update();
    announceCurrentRow(this, rowWidget(index));
}

void RowList::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The press is recorded for any button, but only the left one changes the selection. A right
    // click leaves the selection for contextMenuEvent to read.
    pressIndex_ = rowAt(pos);
    pressPos_ = pos;
    dragging_ = false;
    pressSelectsOnRelease_ = false;
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    // A press outside the rows clears the selection.
    if (pressIndex_ < 0) {
        clearSelection();
        return;
    }
    const QUuid pressed = id(pressIndex_);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool multiple = mode_ == SelectionMode::multiple;
    // Control toggles one row, and the anchor follows it.
    if (multiple && (mods & Qt::ControlModifier)) {
        QSet<QUuid> ids = selection_;
        if (ids.contains(pressed))
            ids.remove(pressed);
        else
            ids.insert(pressed);
        anchor_ = cursor_ = pressed;
        select(ids);
    } else if (multiple && (mods & Qt::ShiftModifier) && indexOf(anchor_) >= 0) {
        cursor_ = pressed;
        selectRange(indexOf(anchor_), pressIndex_);
    } else if (selection_.contains(pressed) && selection_.size() > 1) {
        // A drag may take the whole selection along; a plain click narrows it on release.
        pressSelectsOnRelease_ = true;
        anchor_ = cursor_ = pressed;
    } else {
        anchor_ = cursor_ = pressed;
        select({pressed});
    }
    update();
    announceCurrentRow(this, rowWidget(pressIndex_));
}

void RowList::mouseMoveEvent(QMouseEvent* event) {
    if (pressIndex_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint pos = event->position().toPoint();
    // A drag starts once the pointer has moved the platform's drag distance from the press point,
    // measured as Manhattan length.
    if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (!dragging_) return;
    dropGap_ = gapAt(pos.y());
    update();
}

void RowList::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = pressIndex_;
    pressIndex_ = -1;
    // pressIndex_ is cleared first, so a later move no longer counts as part of this press.
    if (event->button() != Qt::LeftButton || pressed < 0 || pressed >= count()) return;
    if (dragging_) {
        dragging_ = false;
        unsetCursor();
        update();
        std::set<int> from;
        // Dragging a selected row moves every selected row, in row order; dragging an unselected
        // row moves that row alone.
        if (selection_.contains(id(pressed))) {
            for (int i = 0; i < count(); ++i)
                if (selection_.contains(id(i))) from.insert(i);
        } else {
            from.insert(pressed);
        }
        // The list only reports the move; the owner must hand the rows again in their new order.
        if (movesAnything(from, dropGap_, count())) emit moveRequested(from, dropGap_);
        return;
    }
    // Reached only for a click without a drag: this narrows a multiple selection to the pressed
    // row.
    if (pressSelectsOnRelease_) select({id(pressed)});
    // Activation on click needs the release over the same row as the press.
    if (activateOnClick_ && rowAt(event->position().toPoint()) == pressed)
        emit activated(id(pressed));
}

void RowList::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || index < 0) return;
    // When a single click activates, the double click is ignored, since its first release already
    // emitted.
    if (!activateOnClick_) emit activated(id(index));
}

void RowList::keyPressEvent(QKeyEvent* event) {
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const int current = indexOf(cursor_);
    switch (event->key()) {
    case Qt::Key_Up:
        // With no current row, Up goes to the last row and Down to the first; Shift extends the
        // selection.
        moveCursor(current < 0 ? count() - 1 : current - 1, extend);
        return;
    case Qt::Key_Down:
        moveCursor(current < 0 ? 0 : current + 1, extend);
        return;
    case Qt::Key_Home:
        moveCursor(0, extend);
        return;
    case Qt::Key_End:
        moveCursor(count() - 1, extend);
        return;
    default:
        break;
    }
    // Select All applies only in multiple mode.
    if (event->matches(QKeySequence::SelectAll) && mode_ == SelectionMode::multiple) {
        QSet<QUuid> all;
        for (const Row& row : rows_)
            all.insert(row.id);
        select(all);
        return;
    }
    event->ignore(); // space, Return, Delete …: the owner's
}

void RowList::contextMenuEvent(QContextMenuEvent* event) {
    QSet<QUuid> ids;
    // From the keyboard, the whole selection is used, even when it is empty.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        ids = selection_;
    } else {
        const int index = rowAt(event->pos());
        if (index >= 0) ids = selection_.contains(id(index)) ? selection_ : QSet<QUuid>{id(index)};
    }
    emit contextMenuRequested(ids, event->globalPos());
}

void RowList::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // After the list's own focus change, so a screen reader lands on the row.
    announceCurrentRow(this, accessibleCurrentRow(), true);
}

void RowList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void RowList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A focused list uses the accent colour at 0.16 alpha; otherwise the secondary ink at 0.12.
    QColor highlight = hasFocus() ? Palette::accent() : Palette::inkSecondary();
    highlight.setAlphaF(hasFocus() ? 0.16f : 0.12f);
    for (int i = 0; i < count(); ++i) {
        if (!selection_.contains(id(i))) continue;
        QPainterPath path;
        path.addRoundedRect(QRectF(rowRect(i)), selectionRadius, selectionRadius);
        p.fillPath(path, highlight);
    }
    if (hasFocus()) {
        // The row the arrow keys move from, or the whole list while there is none.
        const int current = indexOf(cursor_);
        paintFocusRing(p, current >= 0 ? QRectF(rowRect(current)) : QRectF(rect()),
                       selectionRadius);
    }
    if (!dragging_ || count() == 0) return;
    // The line sits at the top of the row at the gap, or just under the last row when the gap
    // equals count().
    const int y = dropGap_ < count() ? rowRect(dropGap_).top() : rowRect(count() - 1).bottom() + 1;
    p.setPen(QPen(Palette::accent(), dropLineWidth, Qt::SolidLine, Qt::RoundCap));
    // The line starts one dot diameter in, so the dot marks its left end.
    p.drawLine(QPointF(dropDotRadius * 2, y), QPointF(width() - 2, y));
    p.setBrush(Palette::accent());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(dropDotRadius + 1, y), dropDotRadius, dropDotRadius);
}

} // namespace quillet
