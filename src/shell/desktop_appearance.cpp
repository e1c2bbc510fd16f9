/*
 * Seeds the palette from the application palette, then lets the started portal switch it dark or
 * light each time it reports a scheme.
 */
#include "shell/desktop_appearance.h"
#include "look/palette.h"

namespace quillet {

std::unique_ptr<AppearancePortal> followDesktopAppearance(const QDBusConnection& bus) {
    Palette::startFromApplicationPalette();
    auto portal = std::make_unique<AppearancePortal>(bus);
    QObject::connect(portal.get(), &AppearancePortal::schemeChanged, portal.get(),
                     [](bool dark) { Palette::setDark(dark); });
    portal->start();
    return portal;
}

} // namespace quillet
