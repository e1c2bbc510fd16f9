#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <optional>
#include <vector>

namespace quillet {

// The Daily tile's badge: how many dailies are still open today, or all of them done.
struct DockBadge {
    bool allDone = false;
    int left = 0; // dailies still open (at least 1) when not all done

    static DockBadge allDoneToday() { return DockBadge{true, 0}; }
    static DockBadge leftToday(int count) { return DockBadge{false, count}; }
    bool operator==(const DockBadge&) const = default;
};

// The dock's sizes, in points.
namespace dockSize {
inline constexpr double tile = 42;
inline constexpr double tileRadius = 11;
inline constexpr double spacing = 14; // between tiles
inline constexpr double step = tile + spacing;
inline constexpr double padSide = 14;
inline constexpr double padTop = 10;
inline constexpr double padBottom = 6;
inline constexpr double dotGap = 5; // between a tile and its indicator dot
inline constexpr double dot = 4;
inline constexpr double dividerHeight = 30;
inline constexpr double dividerPadBelow = 13;
inline constexpr double radius = 24;
inline constexpr int height = int(padTop + tile + dotGap + dot + padBottom); // 67
inline constexpr double glyph = 20;                                          // a 17 pt symbol
// The badge: its height (and least width), how far it stands out past the tile's corner, the
// padding beside its count, the ring in the background colour around it.
inline constexpr double badgeHeight = 18;
inline constexpr double badgeOffset = 6;
inline constexpr double badgePad = 5;
inline constexpr double badgeRing = 1.5;
inline constexpr int badgeCountPixels = 10;
// Room in the widget around the dock: magnified tiles and labels above, the shadow around.
inline constexpr int roomSide = 64;
inline constexpr int roomTop = 52;
inline constexpr int roomBottom = 14;
inline constexpr int shadowRoom = 12;
} // namespace dockSize

// The badge's colours: a green circle when all are done, a red capsule with the count.
inline const QColor dockBadgeGreen = QColor::fromRgb(40, 200, 64);
inline const QColor dockBadgeRed = QColor::fromRgb(255, 59, 48);

// Magnification of a tile centred at `center` for a pointer at x (both in dock coordinates):
// 1 without a pointer, 1.38 right under it, falling off along a cosine to 1 at 120 points.
double dockScale(std::optional<double> pointer, double center);
// Whether the tile centred at `center` shows its hover label: the pointer is less than 28 points
// away, so at most one tile shows one.
bool dockShowsLabel(std::optional<double> pointer, double center);
// Vertical offset of the hover label from the top of the tile's 42-point frame, so that it floats
// the same distance above the tile at any magnification (negative is up).
double dockLabelOffset(double scale);

// Width of the dock's own rectangle for `tabCount` tab tiles: padding, the tiles with a spacing
// after each but the last, and the 1-point divider with a spacing on each side.
int dockWidth(int tabCount);
// Centres of the tiles (the tabs, add, settings) in dock coordinates for `tabCount` tabs.
std::vector<double> dockTileCenters(int tabCount);
// A tile's frame magnified by `scale` about the middle of its bottom edge.
QRectF dockScaledTile(const QRectF& frame, double scale);
// The 1-point divider between the tab tiles and the add tile, in the dock `dock`.
QRectF dockDividerRect(const QRectF& dock, int tabCount);
// The indicator dot under a tile's frame.
QRectF dockDotRect(const QRectF& frame);
// The badge's font: `base` at the badge's size, bold, with tabular digits.
QFont dockBadgeFont(const QFont& base);
// The badge over the top-trailing corner of a tile's frame: a circle when all are done, else a
// capsule around the count.
QRectF dockBadgeRect(const QRectF& frame, const DockBadge& badge, const QFont& base);

} // namespace quillet
