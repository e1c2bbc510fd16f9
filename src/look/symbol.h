#pragma once
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace quillet {

// The program's drawings of named symbols ("calendar", "bell", "arrow.triangle.2.circlepath" …):
// line drawings in one colour on nothing, made for 24 × 24 and drawn at any size. The dock, the
// settings and the plan buttons all draw their symbols through here.

// Whether the program has a drawing of `symbol`.
bool hasSymbol(const QString& symbol);

// Draws symbols into boxes, keeping the drawing it has made for each symbol and colour.
class SymbolPainter {
public:
    SymbolPainter();
    ~SymbolPainter();
    // Draws `symbol` in `colour` filling `box`; nothing for a name without a drawing.
    void draw(QPainter& p, const QString& symbol, const QRectF& box, const QColor& colour);
    // Drops the drawings made so far (after the colours changed).
    void forget() { drawings_.clear(); }

private:
    QHash<QString, std::shared_ptr<QSvgRenderer>> drawings_;
};

// The drawing of `symbol` in `colour` as an icon, drawn afresh for every size and pixel ratio it
// is asked for (so it stays sharp), at 40 % opacity while disabled; a null icon for a name
// without a drawing.
QIcon symbolIcon(const QString& symbol, const QColor& colour);

} // namespace quillet
