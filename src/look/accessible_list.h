#pragma once
#include <QString>
#include <vector>

class QWidget;

namespace quillet {

// A widget that shows records as row widgets the user selects. Assistive technology sees it as
// a list whose items are the rows: each selectable, selected while in the selection, and focused
// while it is the row the arrow keys move from and the list has the keyboard focus.
class AccessibleRows {
public:
    virtual ~AccessibleRows() = default;

    // What a screen reader walks through, in order: the rows and any headings or legends
    // between and after them.
    virtual std::vector<QWidget*> accessibleItems() const = 0;
    virtual bool isAccessibleRowSelected(const QWidget* row) const = 0;
    // The row the arrow keys move from, or null.
    virtual QWidget* accessibleCurrentRow() const = 0;
    virtual bool isMultiSelection() const { return true; }
};

// Row widgets of this class (its Qt class name, "quillet::TaskRow") are list items of the
// AccessibleRows widget they sit in.
void registerAccessibleRowClass(const char* className);
// Makes AccessibleRows widgets lists for assistive technology (once per program run).
void installAccessibleLists();
// Drops the accessible interface made for `widget` while it was being built (before it was of
// its own class, or before its class's factory was installed), so the next query makes the
// one its class is given. Call it from the widget's constructor.
void renewAccessibleInterface(QWidget* widget);

// Tells assistive technology that these rows joined or left the selection.
void announceSelection(const std::vector<QWidget*>& added, const std::vector<QWidget*>& removed);
// Tells assistive technology that the keyboard focus is on this row of `list`, when the list has
// it; sent after the list's own focus change when `queued`.
void announceCurrentRow(QWidget* list, QWidget* row, bool queued = false);

// A row's accessible name: its title and whether it is done ("Buy milk, done").
QString rowAccessibleName(const QString& title, bool done);

} // namespace quillet
