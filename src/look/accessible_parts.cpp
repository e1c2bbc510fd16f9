/*
 * Implements parts that hang off their owner widget's accessible interface, and a cache that
 * registers one part interface per index on first ask and deletes every registered one along with
 * the cache. Both lookups take the current part count, so parts past it read as absent even though
 * they stay registered.
 */
#include "look/accessible_parts.h"

namespace quillet {

QWindow* AccessiblePart::window() const {
    return owner_ ? owner_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessiblePart::parent() const {
    return owner_ ? QAccessible::queryAccessibleInterface(owner_) : nullptr;
}

AccessibleParts::~AccessibleParts() {
    for (QAccessible::Id id : std::as_const(ids_))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* AccessibleParts::at(int index, int count) const {
    if (index < 0 || index >= count) return nullptr;
    auto it = ids_.find(index);
    if (it == ids_.end())
        it = ids_.insert(index, QAccessible::registerAccessibleInterface(make_(index)));
    return QAccessible::accessibleInterface(*it);
}

int AccessibleParts::indexOf(const QAccessibleInterface* part, int count) const {
    for (auto it = ids_.cbegin(); it != ids_.cend(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == part)
            return it.key() < count ? it.key() : -1;
    return -1;
}

} // namespace quillet
