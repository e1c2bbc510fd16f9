#pragma once
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace quillet {

// Soft shadows of rounded rectangles, blurred once per shape and size and then reused: a
// widget that draws shadows keeps one of these.
class SoftShadow {
public:
    // Draws the shadow of the rounded rectangle `rect` (corner `corner`), blurred by `blur`
    // points and moved by `offset`, in black at `opacity` (times the painter's opacity).
    void draw(QPainter& p, const QRectF& rect, double corner, double blur, const QPointF& offset,
              double opacity);
    void clear() { cache_.clear(); }
    // How many blurred shapes it keeps.
    qsizetype size() const { return cache_.size(); }

private:
    QHash<QString, QImage> cache_;
};

// Blurs the alpha channel of an Alpha8 image with three box blurs, close to a Gaussian of
// deviation `sigma` pixels.
void blurAlpha(QImage& image, int sigma);

} // namespace quillet
