#pragma once
#include "look/accessible_list.h"
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <set>
#include <vector>

class QVBoxLayout;

namespace quillet {

class RowMotion;

// A vertical list of row widgets keyed by record id: selection (one row or several), the arrow
// keys, a drag that reorders rows, double click (or click) to open a row and context menus.
// It changes no record: reordering, opening and menus are reported to the owner, which hands
// the rows again in their new order. Keys it does not use go on to its parent. A screen reader
// sees it as a list of its row widgets.
class RowList : public QWidget, public AccessibleRows {
    Q_OBJECT
public:
    enum class SelectionMode { single, multiple };
    struct Row {
        QUuid id;
        QWidget* widget;
    };

    explicit RowList(SelectionMode mode, QWidget* parent = nullptr);

    // Shows these rows in this order and takes their widgets; widgets of earlier rows that are
    // not handed again are deleted. Ids no longer shown leave the selection. A row widget
    // should ignore the mouse presses it does not use so that they reach the list. With motion
    // on and `animated`, rows glide to their new places and fade in and out.
    void setRows(const std::vector<Row>& rows, bool animated = true);
    // Lets the rows move when they change (off unless set); the list's height follows them.
    void setMotion(bool on);
    // The motion while it is on, else null.
    RowMotion* motion() const { return motion_; }
    int count() const { return int(rows_.size()); }
    QUuid id(int index) const { return rows_[size_t(index)].id; }
    QWidget* rowWidget(int index) const { return rows_[size_t(index)].widget; }
    // The index of the row of an id, or −1.
    int indexOf(const QUuid& id) const;
    // The row under a point of the list, or −1.
    int rowAt(const QPoint& pos) const;
    QRect rowRect(int index) const;

    const QSet<QUuid>& selection() const { return selection_; }
    // The selected ids in row order.
    std::vector<QUuid> selectedIds() const;
    // Selects these ids (those shown).
    void setSelection(const QSet<QUuid>& ids);
    void clearSelection();

    // The row the arrow keys move from, or −1.
    int currentIndex() const { return indexOf(cursor_); }

    std::vector<QWidget*> accessibleItems() const override;
    bool isAccessibleRowSelected(const QWidget* row) const override;
    QWidget* accessibleCurrentRow() const override;
    bool isMultiSelection() const override { return mode_ == SelectionMode::multiple; }

    // A single click opens a row (else a double click does).
    void setActivateOnClick(bool on) { activateOnClick_ = on; }
    // While a drag is under way, the gap 0 … count() the rows would land in; −1 otherwise.
    int dropGap() const { return dragging_ ? dropGap_ : -1; }

    // Whether moving the rows at `from` in front of the row at `to` changes the order of
    // `count` rows.
    static bool movesAnything(const std::set<int>& from, int to, int count);

signals:
    void selectionChanged();
    // A row was opened (double click, or click when set so).
    void activated(const QUuid& id);
    // A context menu for these ids: the selection when the click fell on a selected row, that
    // row alone when it fell on another, none when it fell outside the rows.
    void contextMenuRequested(const QSet<QUuid>& ids, const QPoint& globalPos);
    // A drag ended: the rows at these offsets go in front of the row at `toOffset` (offsets
    // into the list before the move; count() puts them at the end).
    void moveRequested(const std::set<int>& fromOffsets, int toOffset);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void select(const QSet<QUuid>& ids);
    void selectRange(int from, int to);
    void moveCursor(int index, bool extend);
    int gapAt(int y) const;
    void revealRow(int index);

    SelectionMode mode_;
    QVBoxLayout* layout_;
    RowMotion* motion_ = nullptr;
    std::vector<Row> rows_;
    QSet<QUuid> selection_;
    QUuid anchor_; // where shift-selection starts
    QUuid cursor_; // the row the arrow keys move from
    bool activateOnClick_ = false;
    int pressIndex_ = -1;
    QPoint pressPos_;
    bool pressSelectsOnRelease_ = false;
    bool dragging_ = false;
    int dropGap_ = -1;
};

} // namespace quillet
