/*
 * Exposes the dock to assistive tools: a factory, installed once, gives each quillet::Dock a
 * tool-bar interface whose children are button interfaces, one per tile, made by a lambda passed
 * to AccessibleParts. Each tile interface rereads dock->tiles() on every query, so names, states
 * and shortcuts follow the dock's current state, and its press action calls Dock::activate. The
 * announce functions send change events for the Daily tile's description and the tab tiles'
 * checked state.
 */
#include "shell/dock_accessible.h"
#include "look/accessible_parts.h"
#include "shell/dock.h"
#include <QAccessible>
#include <QAccessibleWidget>

namespace quillet {

namespace {

// The badge, then the title with its shortcut: "3 left today, Daily (Ctrl+1)".
QString descriptionOf(const Dock::Tile& tile) {
    // Without a badge the value is empty, so only the help is returned, with no leading comma.
    const QString value = Dock::accessibleValueFor(tile.badge);
    const QString help = Dock::helpTextFor(tile);
    return value.isEmpty() ? help : value + QStringLiteral(", ") + help;
}

// One tile of the dock: a button named by the tile's title.
class DockTileAccessible : public AccessiblePart, public QAccessibleActionInterface {
public:
    DockTileAccessible(Dock* dock, int index) : AccessiblePart(dock, index) {}

    QString text(QAccessible::Text t) const override {
        // Checked first so the index into tiles() below is used only on a valid part.
        if (!isValid()) return {};
        const Dock::Tile tile = dock()->tiles()[size_t(index())];
        switch (t) {
        case QAccessible::Name:
            return tile.title;
        case QAccessible::Value:
            return Dock::accessibleValueFor(tile.badge);
        case QAccessible::Help:
            return Dock::helpTextFor(tile);
        case QAccessible::Description:
            return descriptionOf(tile);
        case QAccessible::Accelerator:
            return tile.shortcut;
        default:
            return {};
        }
    }
    // Texts come from the dock; setting them does nothing.
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        // The unmagnified tile frame, moved to screen coordinates by its top-left with its size
        // kept.
        const QRect local = dock()->tileFrame(index()).toAlignedRect();
        return QRect(dock()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const Dock::Tile tile = dock()->tiles()[size_t(index())];
        // Only tab tiles are checkable; add and settings stay plain buttons.
        if (tile.kind == Dock::TileKind::tab) {
            s.checkable = true;
            s.checked = tile.active;
        }
        return s;
    }

    // Only the action interface is offered; any other type gets null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Pressing a valid tile acts as a click, so a tab tile is selected and tabSelected is
        // emitted.
        if (name == pressAction() && isValid()) dock()->activate(index());
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction() || !isValid()) return {};
        return {dock()->tiles()[size_t(index())].shortcut};
    }

private:
    Dock* dock() const { return static_cast<Dock*>(owner()); }
    // The part count is the current tile count, the tabs plus two.
    int partCount() const override { return int(dock()->tiles().size()); }
};

// The dock: a tool bar whose children are its tiles.
class DockAccessible : public QAccessibleWidget {
public:
    explicit DockAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ToolBar),
          tiles_([this](int index) { return new DockTileAccessible(dock(), index); }) {}
    Dock* dock() const { return static_cast<Dock*>(widget()); }

    int childCount() const override { return int(dock()->tiles().size()); }
    QAccessibleInterface* child(int index) const override { return tiles_.at(index, childCount()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return tiles_.indexOf(child, childCount());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The screen point is mapped to widget coordinates; off any tile, tileAt's -1 is passed on
        // to child().
        return child(dock()->tileAt(dock()->mapFromGlobal(QPoint(x, y))));
    }

private:
    AccessibleParts tiles_;
};

// Matches the class name with its namespace, as the dock's meta-object gives it.
QAccessibleInterface* dockAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("quillet::Dock") && object && object->isWidgetType())
        return new DockAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void announceDockBadge(Dock* dock) {
    const std::vector<Dock::Tile> tiles = dock->tiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        // Add and settings tiles have no tab, so only the Daily tab tile matches.
        if (tiles[i].tab != Tab::daily) continue;
        QAccessibleEvent event(dock, QAccessible::DescriptionChanged);
        event.setChild(int(i));
        QAccessible::updateAccessibility(&event);
    }
}

void announceDockTab(Dock* dock) {
    QAccessible::State checked;
    checked.checked = true;
    // An event is sent for every tab tile, since both the newly and the previously selected tab
    // changed; add and settings are skipped.
    for (size_t i = 0; i < dock->tabs().size(); ++i) {
        QAccessibleStateChangeEvent event(dock, checked);
        event.setChild(int(i));
        QAccessible::updateAccessibility(&event);
    }
}

void installDockAccessibility() {
    // The static is initialised once, so the factory is installed only on the first call, however
    // many docks are built.
    static const bool installed = (QAccessible::installFactory(dockAccessibleFactory), true);
    Q_UNUSED(installed);
}

} // namespace quillet
