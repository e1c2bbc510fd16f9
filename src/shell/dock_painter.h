#pragma once
#include "look/soft_shadow.h"
#include "look/symbol.h"
#include "shell/dock.h"

class QPainter;

namespace quillet {

// Draws the dock from a description of what is on it, in named steps; keeps the tinted glyphs
// and the blurred shadows it has made.
class DockPainter {
public:
    // One tile as drawn now: its frame as laid out, its magnification and its label's opacity.
    struct TileLook {
        Dock::Tile tile;
        QRectF frame;
        double scale = 1;
        double labelOpacity = 0;
        // Where its indicator dot goes.
        QRectF dot;
    };
    // Everything one frame of the dock shows.
    struct Scene {
        QRectF dock;      // the dock's rounded panel
        QRectF divider;   // between the tabs and the add tile
        double width = 0; // the widget's width (labels stay inside it)
        std::vector<TileLook> tiles;
        std::optional<DockBadge> badge; // the Daily tile's badge as drawn (also while leaving)
        double badgeAmount = 0;         // 0 … 1 as it grows in or shrinks away
        QFont font;                     // the widget's font
    };

    DockPainter();
    ~DockPainter();

    void paint(QPainter& p, const Scene& scene);
    // Drops the tinted glyphs (the colours changed with the appearance).
    void forgetGlyphs() { glyphs_.forget(); }

private:
    void drawPanel(QPainter& p, const Scene& scene);
    void drawDivider(QPainter& p, const Scene& scene);
    void drawDots(QPainter& p, const Scene& scene);
    void drawTile(QPainter& p, const TileLook& look);
    void drawBadge(QPainter& p, const QRectF& frame, const DockBadge& badge, double amount,
                   const QFont& font);
    void drawLabel(QPainter& p, const TileLook& look, const Scene& scene);
    void drawGlyph(QPainter& p, const QString& symbol, const QRectF& box, const QColor& colour);

    SymbolPainter glyphs_;
    SoftShadow shadows_;
};

} // namespace quillet
