#include "shell/dock_accessible.h"
#include "shell/dock.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace quillet {

namespace {

// The badge, then the title with its shortcut: "3 left today, Daily (Ctrl+1)".
QString descriptionOf(const Dock::Tile& tile) {
    const QString value = Dock::accessibleValueFor(tile.badge);
    const QString help = Dock::helpTextFor(tile);
    return value.isEmpty() ? help : value + QStringLiteral(", ") + help;
}

// One tile of the dock: a button named by the tile's title.
class DockTileAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DockTileAccessible(Dock* dock, int index) : dock_(dock), index_(index) {}

    bool isValid() const override { return dock_ && index_ < int(dock_->tiles().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return dock_ ? dock_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return dock_ ? QAccessible::queryAccessibleInterface(dock_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const Dock::Tile tile = dock_->tiles()[size_t(index_)];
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
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = dock_->tileFrame(index_).toAlignedRect();
        return QRect(dock_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const Dock::Tile tile = dock_->tiles()[size_t(index_)];
        if (tile.kind == Dock::TileKind::tab) {
            s.checkable = true;
            s.checked = tile.active;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) dock_->activate(index_);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction() || !isValid()) return {};
        return {dock_->tiles()[size_t(index_)].shortcut};
    }

private:
    QPointer<Dock> dock_;
    int index_;
};

// The dock: a tool bar whose children are its tiles.
class DockAccessible : public QAccessibleWidget {
public:
    explicit DockAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ToolBar) {}
    ~DockAccessible() override {
        for (QAccessible::Id id : std::as_const(tiles_))
            QAccessible::deleteAccessibleInterface(id);
    }

    Dock* dock() const { return static_cast<Dock*>(widget()); }

    int childCount() const override { return int(dock()->tiles().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto it = tiles_.find(index);
        if (it == tiles_.end()) {
            auto* tile = new DockTileAccessible(dock(), index);
            it = tiles_.insert(index, QAccessible::registerAccessibleInterface(tile));
        }
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = tiles_.cbegin(); it != tiles_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return child(dock()->tileAt(dock()->mapFromGlobal(QPoint(x, y))));
    }

private:
    mutable QHash<int, QAccessible::Id> tiles_;
};

QAccessibleInterface* dockAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("quillet::Dock") && object && object->isWidgetType())
        return new DockAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void announceDockBadge(Dock* dock) {
    const std::vector<Dock::Tile> tiles = dock->tiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].tab != Tab::daily) continue;
        QAccessibleEvent event(dock, QAccessible::DescriptionChanged);
        event.setChild(int(i));
        QAccessible::updateAccessibility(&event);
    }
}

void announceDockTab(Dock* dock) {
    QAccessible::State checked;
    checked.checked = true;
    for (size_t i = 0; i < dock->tabs().size(); ++i) {
        QAccessibleStateChangeEvent event(dock, checked);
        event.setChild(int(i));
        QAccessible::updateAccessibility(&event);
    }
}

void installDockAccessibility() {
    static const bool installed = (QAccessible::installFactory(dockAccessibleFactory), true);
    Q_UNUSED(installed);
}

} // namespace quillet
