/*
 * draw() paints a rounded rectangle in black into an Alpha8 image with a margin around it and
 * blurs it with blurAlpha(). The result is cached under a key made of size, corner, blur and
 * device-pixel ratio. Offset and opacity are applied only when the cached image is painted, so one
 * image serves every placement and strength.
 */
#include "look/soft_shadow.h"
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace quillet {

namespace {
// How far past the shape the blur reaches, as a multiple of the blur.
constexpr double blurReach = 1.5;
// Rounds of box blur that together approximate a Gaussian.
constexpr int boxRounds = 3;
} // namespace

// Each pass runs a sliding box of width 2σ+1 along every row, then every column. Pixels past the
// edge count as zero, so the edges fade. A σ below 1 leaves the image as it is.
void blurAlpha(QImage& image, int sigma) {
    if (sigma < 1) return;
    const int w = image.width(), h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    auto pass = [&](auto at, int count, int length) {
        for (int c = 0; c < count; ++c) {
            // Each line is copied first, because the writes below overwrite values the window
            // still has to subtract.
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = at(c, i);
            int sum = 0;
            const int window = 2 * sigma + 1;
            for (int i = -sigma; i <= sigma; ++i)
                sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
            for (int i = 0; i < length; ++i) {
                at(c, i) = uchar(sum / window);
                // This moves the window on by one: it drops i−σ and adds i+σ+1, so the sum covers
                // the pixels around i+1.
                const int out = i - sigma, in = i + sigma + 1;
                if (out >= 0) sum -= line[size_t(out)];
                if (in < length) sum += line[size_t(in)];
            }
        }
    };
    for (int round = 0; round < boxRounds; ++round) {
        // One byte per pixel is indexed, so the image must be Alpha8.
        pass([&](int y, int x) -> uchar& { return image.scanLine(y)[x]; }, h, w);
        pass([&](int x, int y) -> uchar& { return image.scanLine(y)[x]; }, w, h);
    }
}

void SoftShadow::draw(QPainter& p, const QRectF& rect, double corner, double blur,
                      const QPointF& offset, double opacity) {
    const qreal dpr = p.device()->devicePixelRatioF();
    // Example: a blur of 28 gives ceil(42) + 2 = 44 points of margin on each side.
    const int margin = int(std::ceil(blur * blurReach)) + 2;
    const QString key = QStringLiteral("%1x%2r%3b%4d%5")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(corner)
                            .arg(blur)
                            .arg(dpr);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        const QSize size(int(std::ceil((rect.width() + 2 * margin) * dpr)),
                         int(std::ceil((rect.height() + 2 * margin) * dpr)));
        QImage image(size, QImage::Format_Alpha8);
        image.fill(0);
        {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.scale(dpr, dpr);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(margin, margin, rect.width(), rect.height()), corner,
                                 corner);
            ip.fillPath(shape, Qt::black);
        }
        // The blur is given in points and σ in pixels: a blur of 28 at a ratio of 2 gives σ = 28.
        blurAlpha(image, int(std::lround(blur / 2 * dpr)));
        image.setDevicePixelRatio(dpr);
        it = cache_.insert(key, image);
    }
    p.save();
    p.setOpacity(p.opacity() * opacity);
    // The image is shifted back by the margin, so the shape inside it lands on rect moved by
    // offset.
    p.drawImage(rect.topLeft() + offset - QPointF(margin, margin), *it);
    p.restore();
}

} // namespace quillet
