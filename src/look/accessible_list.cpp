/*
 * Makes widgets that implement AccessibleRows appear as lists to assistive technology, and their
 * registered row widgets as list items. One installed factory builds both kinds of interface, and
 * each interface asks the row container for its items, selection and current row every time. Free
 * functions announce selection and focus changes and drop stale interfaces.
 */
#include "look/accessible_list.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace quillet {

namespace {

// Names of registered row classes, which the factory checks on every interface query.
QSet<QString>& rowClasses() {
    static QSet<QString> classes;
    return classes;
}

// Asked afresh each time: while a list is being destroyed it is no AccessibleRows any more.
AccessibleRows* rowsOf(QWidget* widget) {
    return dynamic_cast<AccessibleRows*>(widget);
}

// The list a row sits in, or null.
QWidget* listOf(const QWidget* row) {
    // Walks up from the row's parent, so a row inside intermediate containers still finds its
    // nearest AccessibleRows ancestor.
    for (QWidget* w = row->parentWidget(); w; w = w->parentWidget())
        if (rowsOf(w)) return w;
    return nullptr;
}

class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const AccessibleRows* rows = rowsOf(widget());
        if (rows && rows->isMultiSelection()) s.multiSelectable = true;
        return s;
    }
    int childCount() const override { return int(items().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> all = items();
        if (index < 0 || size_t(index) >= all.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(all[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        const std::vector<QWidget*> all = items();
        // Matches by the child's object pointer, so an interface for a widget outside the items
        // gives -1.
        const auto found = std::find(all.begin(), all.end(), child->object());
        return found == all.end() ? -1 : int(found - all.begin());
    }
    QAccessibleInterface* focusChild() const override {
        const AccessibleRows* rows = rowsOf(widget());
        QWidget* current = rows ? rows->accessibleCurrentRow() : nullptr;
        // The current row counts as focused only while the list itself holds keyboard focus;
        // otherwise the plain widget lookup answers.
        if (current && widget()->hasFocus()) return QAccessible::queryAccessibleInterface(current);
        return QAccessibleWidget::focusChild();
    }

private:
    std::vector<QWidget*> items() const {
        const AccessibleRows* rows = rowsOf(widget());
        return rows ? rows->accessibleItems() : std::vector<QWidget*>{};
    }
};

class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ListItem) {}

    // Reports the list as the parent rather than the immediate parent widget, so the row's parent
    // agrees with the list's children.
    QAccessibleInterface* parent() const override {
        if (QWidget* list = listOf(widget())) return QAccessible::queryAccessibleInterface(list);
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.focusable = true;
        QWidget* list = listOf(widget());
        const AccessibleRows* rows = list ? rowsOf(list) : nullptr;
        if (!rows) return s;
        s.selected = rows->isAccessibleRowSelected(widget());
        // Being focused needs both the list's keyboard focus and this row being current, which
        // matches ListAccessible::focusChild.
        s.focused = list->hasFocus() && rows->accessibleCurrentRow() == widget();
        return s;
    }
};

QAccessibleInterface* listFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Qt asks the factories with each class name up the object's hierarchy, so a registered row
    // class also covers its subclasses. The list check requires the object's own class name, so
    // the list interface replaces the plain widget interface.
    if (rowClasses().contains(className)) return new RowAccessible(widget);
    if (className == QLatin1String(object->metaObject()->className()) && rowsOf(widget))
        return new ListAccessible(widget);
    return nullptr;
}

void send(QObject* object, QAccessible::Event type) {
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void registerAccessibleRowClass(const char* className) {
    installAccessibleLists();
    rowClasses().insert(QString::fromLatin1(className));
}

void installAccessibleLists() {
    // The static initialiser runs once, so repeated calls never install the factory twice.
    static const bool installed = (QAccessible::installFactory(listFactory), true);
    Q_UNUSED(installed);
}

void renewAccessibleInterface(QWidget* widget) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void announceSelection(const std::vector<QWidget*>& added, const std::vector<QWidget*>& removed) {
    for (QWidget* row : added)
        send(row, QAccessible::SelectionAdd);
    for (QWidget* row : removed)
        send(row, QAccessible::SelectionRemove);
}

void announceCurrentRow(QWidget* list, QWidget* row, bool queued) {
    if (!list || !row) return;
    if (!queued) {
        if (list->hasFocus()) send(row, QAccessible::Focus);
        return;
    }
    // Deferred past the list's own focus event. The timer is tied to the row, so it never fires
    // once the row is gone. When it fires, the list, its focus and its current row are checked
    // again.
    QTimer::singleShot(0, row, [list = QPointer<QWidget>(list), row] {
        const AccessibleRows* rows = list ? rowsOf(list) : nullptr;
        if (rows && list->hasFocus() && rows->accessibleCurrentRow() == row)
            send(row, QAccessible::Focus);
    });
}

QString rowAccessibleName(const QString& title, bool done) {
    // For example, the title "Buy milk" with done false gives "Buy milk, not done".
    return title + (done ? QStringLiteral(", done") : QStringLiteral(", not done"));
}

} // namespace quillet
