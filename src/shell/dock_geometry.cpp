#include "shell/dock_geometry.h"
#include "look/painting.h"
#include "look/tabular_digits.h"
#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillet {

namespace {
// The magnification under the pointer (on top of 1), how far it reaches, and how near the
// pointer must be for a tile's hover label.
constexpr double maxMagnification = 0.38;
constexpr double magnifyReach = 120;
constexpr double labelReach = 28;
// How far the hover label floats above the tile's top edge.
constexpr double labelGap = 34;
} // namespace

double dockScale(std::optional<double> pointer, double center) {
    if (!pointer) return 1;
    const double d = std::min(std::abs(*pointer - center) / magnifyReach, 1.0);
    return 1 + maxMagnification * (std::cos(d * std::numbers::pi) + 1) / 2;
}

bool dockShowsLabel(std::optional<double> pointer, double center) {
    return pointer && std::abs(*pointer - center) < labelReach;
}

double dockLabelOffset(double scale) {
    return dockSize::tile - dockSize::tile * scale - labelGap;
}

int dockWidth(int tabCount) {
    return int(2 * dockSize::padSide + (tabCount + 2) * dockSize::step + 1);
}

std::vector<double> dockTileCenters(int tabCount) {
    using namespace dockSize;
    std::vector<double> centers;
    for (int i = 0; i < tabCount; ++i)
        centers.push_back(padSide + tile / 2 + i * step);
    // The divider (1 point wide) sits between the tabs and the add tile.
    const double afterDivider = padSide + tabCount * step + 1 + spacing;
    centers.push_back(afterDivider + tile / 2);
    centers.push_back(afterDivider + step + tile / 2);
    return centers;
}

QRectF dockScaledTile(const QRectF& frame, double scale) {
    return scaledAbout(QPointF(frame.center().x(), frame.bottom()), scale).mapRect(frame);
}

QRectF dockDividerRect(const QRectF& dock, int tabCount) {
    using namespace dockSize;
    const double bottom = dock.top() + padTop + tile + dotGap + dot - dividerPadBelow;
    return QRectF(dock.left() + padSide + tabCount * step, bottom - dividerHeight, 1,
                  dividerHeight);
}

QRectF dockDotRect(const QRectF& frame) {
    using namespace dockSize;
    return QRectF(frame.center().x() - dot / 2, frame.bottom() + dotGap, dot, dot);
}

QFont dockBadgeFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(dockSize::badgeCountPixels);
    font.setWeight(QFont::Bold);
    return withTabularDigits(font);
}

QRectF dockBadgeRect(const QRectF& frame, const DockBadge& badge, const QFont& base) {
    using namespace dockSize;
    const double width =
        badge.allDone
            ? badgeHeight
            : std::max(badgeHeight, QFontMetricsF(dockBadgeFont(base))
                                            .horizontalAdvance(QLocale().toString(badge.left)) +
                                        2 * badgePad);
    // Over the top-trailing corner, moved out right and up.
    return QRectF(frame.right() + badgeOffset - width, frame.top() - badgeOffset, width,
                  badgeHeight);
}

} // namespace quillet
