#pragma once
#include "platform/appearance_portal.h"
#include <memory>

namespace quillet {

// Starts the look in the appearance of the application palette, then hands it the desktop
// portal's preference when that arrives and each time it changes, for as long as the returned
// object lives. Returns at once, whatever the portal does.
std::unique_ptr<AppearancePortal>
followDesktopAppearance(const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace quillet
