/*
 * Draws one frame of the dock from a Scene, in a fixed order where each step paints over the ones
 * before it: the panel with its shadow, fill and edge, then the divider and the indicator dots,
 * then each tile magnified about its bottom edge together with the Daily tile's badge, and last
 * the hover labels, above every tile. Palette colours are read at each paint, so a new appearance
 * shows on the next frame, while glyphs_ and shadows_ persist across paints. The dots, the tile
 * loop, drawBadge and drawLabel save and restore the painter around their changes of opacity,
 * brush or transform.
 */
#include "shell/dock_painter.h"
#include "look/painting.h"
#include "look/palette.h"
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quillet {

namespace {

// The panel: a frosted card, its soft shadow, and in the dark a faint light edge.
constexpr double panelOpacity = 0.94;
constexpr double panelShadowBlur = 10;
constexpr QPointF panelShadowOffset(0, 4);
// Chosen by Palette::isDark(): 0.14 in the light appearance, 0.45 in the dark.
constexpr double panelShadowLight = 0.14;
constexpr double panelShadowDark = 0.45;
// White at alpha 24 of 255 (about 9%); panelEdge uses it in the dark instead of the hairline
// colour.
const QColor darkEdge(255, 255, 255, 24);

// A tile: its shadow (stronger when selected), the selected tile's gradient, the glyph's
// opacity on unselected tiles, and the indicator dot's opacity.
constexpr double tileShadowBlur = 6;
constexpr QPointF tileShadowOffset(0, 3);
constexpr double activeShadow = 0.18;
constexpr double restingShadow = 0.06;
// QColor::lighter(118) raises the accent's brightness by 18% at the top of the selected tile,
// running down to the plain accent at the bottom.
constexpr int gradientTopLighter = 118; // percent
constexpr double restingGlyphOpacity = 0.75;
constexpr double dotOpacity = 0.55;

// The badge's shadow and the check mark's size.
constexpr double badgeShadowBlur = 2;
constexpr QPointF badgeShadowOffset(0, 1);
constexpr double badgeShadowOpacity = 0.25;
constexpr double checkSize = 10;
// Scaling to exactly 0 would leave nothing to transform.
constexpr double leastBadgeScale = 0.00001;

// The hover label: title and shortcut text sizes, padding, spacing, shadow, and how far it sits
// lower while it fades in or out; it keeps `labelEdge` inside the widget.
constexpr int labelTitlePixels = 12;
constexpr int labelKeyPixels = 11;
constexpr double labelPadX = 10;
constexpr double labelPadY = 5;
constexpr double labelSpacing = 6;
constexpr double labelShadowBlur = 4;
constexpr QPointF labelShadowOffset(0, 2);
constexpr double labelShadowLight = 0.12;
constexpr double labelShadowDark = 0.4;
constexpr double labelDrop = 4;
constexpr double labelEdge = 2;

// The card colour at 94% opacity; the panel and the hover labels share it, so both look alike.
QColor panelFill() {
    QColor fill = Palette::card();
    fill.setAlphaF(float(panelOpacity));
    return fill;
}

QColor panelEdge() {
    return Palette::isDark() ? darkEdge : Palette::hairline();
}

// Takes the colour by value, so the caller's colour stays unchanged.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

DockPainter::DockPainter() = default;
DockPainter::~DockPainter() = default;

void DockPainter::paint(QPainter& p, const Scene& scene) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawPanel(p, scene);
    drawDivider(p, scene);
    drawDots(p, scene); // the dots stay in place under the magnified tiles
    // The badge is drawn inside the tile's save/restore, so it takes the tile's magnification and
    // moves with it.
    for (const TileLook& look : scene.tiles) {
        p.save();
        // Magnified about the tile's bottom edge: it grows upwards and sideways.
        scaleAbout(p, QPointF(look.frame.center().x(), look.frame.bottom()), look.scale);
        drawTile(p, look);
        // Only the Daily tile gets a badge, and only while scene.badge is set and badgeAmount is
        // above 0; at 0 it is skipped, not drawn invisibly.
        if (look.tile.tab == Tab::daily && scene.badge && scene.badgeAmount > 0)
            drawBadge(p, look.frame, *scene.badge, scene.badgeAmount, scene.font);
        p.restore();
    }
    // The hover labels float above everything, unmagnified.
    for (const TileLook& look : scene.tiles)
        drawLabel(p, look, scene);
}

void DockPainter::drawPanel(QPainter& p, const Scene& scene) {
    // Drawn first, so the panel's fill lies over it.
    shadows_.draw(p, scene.dock, dockSize::radius, panelShadowBlur, panelShadowOffset,
                  Palette::isDark() ? panelShadowDark : panelShadowLight);
    QPainterPath panel;
    panel.addRoundedRect(scene.dock, dockSize::radius, dockSize::radius);
    p.fillPath(panel, panelFill());
    strokeInside(p, scene.dock, dockSize::radius, panelEdge());
}

void DockPainter::drawDivider(QPainter& p, const Scene& scene) {
    p.fillRect(scene.divider, Palette::hairline());
}

void DockPainter::drawDots(QPainter& p, const Scene& scene) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Palette::ink(), dotOpacity));
    for (const TileLook& look : scene.tiles)
        if (look.tile.active) p.drawEllipse(look.dot);
    p.restore();
}

void DockPainter::drawTile(QPainter& p, const TileLook& look) {
    const QRectF& frame = look.frame;
    const bool active = look.tile.active;
    // Shadow opacity is 0.18 under the selected tile and 0.06 under the others.
    shadows_.draw(p, frame, dockSize::tileRadius, tileShadowBlur, tileShadowOffset,
                  active ? activeShadow : restingShadow);
    QPainterPath shape;
    shape.addRoundedRect(frame, dockSize::tileRadius, dockSize::tileRadius);
    // Selected: accent gradient with a white glyph. Otherwise: card fill, hairline edge, ink glyph
    // at 75% opacity.
    if (active) {
        QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
        gradient.setColorAt(0, Palette::accent().lighter(gradientTopLighter));
        gradient.setColorAt(1, Palette::accent());
        p.fillPath(shape, gradient);
    } else {
        p.fillPath(shape, Palette::card());
        strokeInside(p, frame, dockSize::tileRadius, Palette::hairline());
    }
    // A 20-point square centred in the frame; in a 42-point tile that leaves 11 points on each
    // side, before the painter's magnification.
    const QRectF glyph(frame.center() - QPointF(dockSize::glyph / 2, dockSize::glyph / 2),
                       QSizeF(dockSize::glyph, dockSize::glyph));
    p.save();
    // Multiplies rather than sets the opacity, so any opacity the caller set is kept.
    if (!active) p.setOpacity(p.opacity() * restingGlyphOpacity);
    drawGlyph(p, look.tile.symbol, glyph, active ? QColor(Qt::white) : Palette::ink());
    p.restore();
}

void DockPainter::drawBadge(QPainter& p, const QRectF& frame, const DockBadge& badge, double amount,
                            const QFont& font) {
    // Worked out from the unscaled frame; the tile's transform already on the painter magnifies
    // it.
    const QRectF area = dockBadgeRect(frame, badge, font);
    // Half the height gives full round ends: 18 high makes radius 9, so an all-done badge (18
    // wide) is a circle and a count badge is a capsule.
    const double round = area.height() / 2;
    p.save();
    // It grows from nothing about its centre while it fades in (and the reverse).
    scaleAbout(p, area.center(), std::max(amount, leastBadgeScale));
    // Opacity follows the same amount, clamped to 0…1 and multiplied into the current opacity.
    p.setOpacity(p.opacity() * std::clamp(amount, 0.0, 1.0));
    shadows_.draw(p, area, round, badgeShadowBlur, badgeShadowOffset, badgeShadowOpacity);
    QPainterPath pill;
    pill.addRoundedRect(area, round, round);
    p.fillPath(pill, badge.allDone ? dockBadgeGreen : dockBadgeRed);
    if (badge.allDone) {
        drawGlyph(p, QStringLiteral("checkmark"),
                  QRectF(area.center() - QPointF(checkSize / 2, checkSize / 2),
                         QSizeF(checkSize, checkSize)),
                  Qt::white);
    } else {
        // Uses the same font and QLocale string that dockBadgeRect measured, so the count fits the
        // capsule's width.
        p.setFont(dockBadgeFont(font));
        p.setPen(Qt::white);
        p.drawText(area, Qt::AlignCenter, QLocale().toString(badge.left));
    }
    // The ring, 1.5 wide in the background colour, is drawn last so it lies over the fill's edge.
    strokeInside(p, area, round, Palette::background(), dockSize::badgeRing);
    p.restore();
}

void DockPainter::drawLabel(QPainter& p, const TileLook& look, const Scene& scene) {
    const double opacity = look.labelOpacity;
    // At or below 0.001 nothing is drawn or measured.
    if (opacity <= 0.001) return;
    QFont titleFont = scene.font;
    titleFont.setPixelSize(labelTitlePixels);
    titleFont.setWeight(QFont::Medium);
    QFont keyFont = scene.font;
    keyFont.setPixelSize(labelKeyPixels);
    keyFont.setWeight(QFont::Medium);
    const QFontMetricsF titleMetrics(titleFont), keyMetrics(keyFont);
    const double titleWidth = titleMetrics.horizontalAdvance(look.tile.title);
    const double keyWidth = keyMetrics.horizontalAdvance(look.tile.shortcut);
    // For example, a title 60 wide and a shortcut 20 wide give 10 + 60 + 6 + 20 + 10 = 106.
    const double width = labelPadX + titleWidth + labelSpacing + keyWidth + labelPadX;
    const double height =
        labelPadY + std::max(titleMetrics.height(), keyMetrics.height()) + labelPadY;
    // Centred on the tile but kept 2 points inside the widget; std::max keeps the upper bound at
    // least 2, so std::clamp gets a valid range even when the label is wider than the widget. With
    // width 300, a 106-wide label over a tile centred at 280 would start at 227 and is clamped to
    // 192.
    const double left = std::clamp(look.frame.center().x() - width / 2, labelEdge,
                                   std::max(labelEdge, scene.width - width - labelEdge));
    // At scale 1.38 the offset is 42 − 57.96 − 34 = −49.96; at opacity 0.5 the label sits a
    // further 2 points lower, at full opacity not at all.
    const double top = look.frame.top() + dockLabelOffset(look.scale) + labelDrop * (1 - opacity);
    const QRectF label(left, top, width, height);

    p.save();
    // Set, not multiplied: the labels are drawn outside every tile's save/restore.
    p.setOpacity(opacity);
    shadows_.draw(p, label, height / 2, labelShadowBlur, labelShadowOffset,
                  Palette::isDark() ? labelShadowDark : labelShadowLight);
    QPainterPath capsule;
    capsule.addRoundedRect(label, height / 2, height / 2);
    p.fillPath(capsule, panelFill());
    strokeInside(p, label, height / 2, panelEdge());
    p.setFont(titleFont);
    p.setPen(Palette::ink());
    // Title and shortcut sit side by side, each in a rect one point wider than its measured
    // advance and vertically centred in the label's height.
    p.drawText(QRectF(left + labelPadX, top, titleWidth + 1, height),
               Qt::AlignLeft | Qt::AlignVCenter, look.tile.title);
    p.setFont(keyFont);
    p.setPen(Palette::inkSecondary());
    p.drawText(QRectF(left + labelPadX + titleWidth + labelSpacing, top, keyWidth + 1, height),
               Qt::AlignLeft | Qt::AlignVCenter, look.tile.shortcut);
    p.restore();
}

void DockPainter::drawGlyph(QPainter& p, const QString& symbol, const QRectF& box,
                            const QColor& colour) {
    // glyphs_ persists across paints; forgetGlyphs clears it when the appearance changes.
    glyphs_.draw(p, symbol, box, colour);
}

} // namespace quillet
