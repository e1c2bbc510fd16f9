#include "look/accessible_hiding.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMenu>
#include <QWidget>
#include <typeinfo>

namespace quillet {

namespace {

constexpr char hiddenKey[] = "quilletAccessibleHidden";
constexpr char filtersKey[] = "quilletAccessibleFiltersChildren";

// The child widgets a plain widget's interface lists, less the hidden ones.
QList<QWidget*> listedChildren(const QWidget* widget) {
    QList<QWidget*> children;
    for (QObject* o : widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || qobject_cast<QMenu*>(w) || isHiddenFromAccessibility(w))
            continue;
        if (w->objectName() == QLatin1String("qt_rubberband")) continue;
        children.append(w);
    }
    return children;
}

// A container whose hidden children assistive technology never sees.
class FilteringAccessible : public QAccessibleWidget {
public:
    explicit FilteringAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    int childCount() const override { return int(listedChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = listedChildren(widget());
        if (index < 0 || index >= children.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) return -1;
        return int(listedChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

QAccessibleInterface* filteringFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(filtersKey).toBool())
        return nullptr;
    // Only for the object's own class, so it takes the place of the plain widget interface.
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    return new FilteringAccessible(static_cast<QWidget*>(object));
}

void filterChildrenOf(QWidget* parent) {
    if (!parent || parent->property(filtersKey).toBool()) return;
    parent->setProperty(filtersKey, true);
    // An interface made before now lists every child; the next query makes one that filters.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(parent);
    if (made && typeid(*made) == typeid(QAccessibleWidget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Follows a hidden widget into whatever parent it is given later (a layout parents it).
class ParentWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange && watched->isWidgetType())
            filterChildrenOf(static_cast<QWidget*>(watched)->parentWidget());
        return false;
    }
};

ParentWatcher* parentWatcher() {
    static ParentWatcher* watcher = [] {
        QAccessible::installFactory(filteringFactory);
        return new ParentWatcher;
    }();
    return watcher;
}

} // namespace

void hideFromAccessibility(QWidget* widget) {
    if (!widget || isHiddenFromAccessibility(widget)) return;
    widget->setProperty(hiddenKey, true);
    widget->installEventFilter(parentWatcher());
    filterChildrenOf(widget->parentWidget());
}

bool isHiddenFromAccessibility(const QWidget* widget) {
    return widget && widget->property(hiddenKey).toBool();
}

} // namespace quillet
