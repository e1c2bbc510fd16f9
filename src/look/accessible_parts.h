#pragma once
#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quillet {

// One part of a widget that draws several things itself (a dock tile, a chart's day): an
// accessible object with no children and no QObject of its own, valid while the widget lives
// and still has a part at its index.
class AccessiblePart : public QAccessibleInterface {
public:
    AccessiblePart(QWidget* owner, int index) : owner_(owner), index_(index) {}

    bool isValid() const override { return owner_ && index_ < partCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // How many parts the widget has now.
    virtual int partCount() const = 0;
    QWidget* owner() const { return owner_; }
    int index() const { return index_; }

private:
    QPointer<QWidget> owner_;
    int index_;
};

// The parts' interfaces a widget's accessible object hands out, made on first ask and kept
// registered until the object goes.
class AccessibleParts {
public:
    using Make = std::function<QAccessibleInterface*(int index)>;
    explicit AccessibleParts(Make make) : make_(std::move(make)) {}
    ~AccessibleParts();
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;

    // The part at `index` of `count`, or null out of range.
    QAccessibleInterface* at(int index, int count) const;
    // The index of `part` when it is one of the first `count`, else -1.
    int indexOf(const QAccessibleInterface* part, int count) const;

private:
    Make make_;
    mutable QHash<int, QAccessible::Id> ids_;
};

} // namespace quillet
