#include "look/soft_shadow.h"
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace quillet {

namespace {
// How far past the shape the blur reaches, as a multiple of the blur.
constexpr double blurReach = 1.5;
// Rounds of box blur that together approximate a Gaussian.
constexpr int boxRounds = 3;
} // namespace

void blurAlpha(QImage& image, int sigma) {
    if (sigma < 1) return;
    const int w = image.width(), h = image.height();
    // The pixels through one pointer: scanLine() would check for sharing on every call.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::vector<int> line(size_t(std::max(w, h)));
    auto pass = [&](auto at, int count, int length) {
        for (int c = 0; c < count; ++c) {
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = at(c, i);
            int sum = 0;
            const int window = 2 * sigma + 1;
            for (int i = -sigma; i <= sigma; ++i)
                sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
            for (int i = 0; i < length; ++i) {
                at(c, i) = uchar(sum / window);
                const int out = i - sigma, in = i + sigma + 1;
                if (out >= 0) sum -= line[size_t(out)];
                if (in < length) sum += line[size_t(in)];
            }
        }
    };
    for (int round = 0; round < boxRounds; ++round) {
        pass([&](int y, int x) -> uchar& { return bits[y * stride + x]; }, h, w);
        pass([&](int x, int y) -> uchar& { return bits[y * stride + x]; }, w, h);
    }
}

namespace {

// The blurred rounded rectangle `size` (corner `corner`, blurred by `blur` points) inside a
// border of `margin` points, at `dpr` device pixels per point, as blurAlpha makes it.
QImage blurredShape(const QSizeF& size, double corner, double blur, int margin, qreal dpr) {
    const int sigma = int(std::lround(blur / 2 * dpr));
    const int fullWidth = int(std::ceil((size.width() + 2 * margin) * dpr));
    const int fullHeight = int(std::ceil((size.height() + 2 * margin) * dpr));
    // Away from the corners, every column (row) of the blurred shape is the same as its
    // neighbour: the blur reaches boxRounds * sigma pixels and the shape runs straight there.
    // So a shape narrower (shorter) by whole pixels is blurred, and its middle column (row)
    // repeated to the full size: the same pixels for a fraction of the work.
    const double reach = boxRounds * std::max(sigma, 0);
    const double straightFrom = 2 * (std::ceil(corner * dpr) + reach + 2) + 2;
    const int dropX = std::max(0, int(std::floor(size.width() * dpr - straightFrom)));
    const int dropY = std::max(0, int(std::floor(size.height() * dpr - straightFrom)));
    const QSize small(fullWidth - dropX, fullHeight - dropY);
    QImage image(small, QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.scale(dpr, dpr);
        QPainterPath shape;
        shape.addRoundedRect(
            QRectF(margin, margin, size.width() - dropX / dpr, size.height() - dropY / dpr), corner,
            corner);
        ip.fillPath(shape, Qt::black);
    }
    blurAlpha(image, sigma);
    if (dropX == 0 && dropY == 0) return image;

    // The middle column and row of the small shape, in device pixels.
    const int midX = int(margin * dpr + (size.width() * dpr - dropX) / 2);
    const int midY = int(margin * dpr + (size.height() * dpr - dropY) / 2);
    QImage full(fullWidth, fullHeight, QImage::Format_Alpha8);
    const uchar* from = image.constBits();
    const qsizetype fromStride = image.bytesPerLine();
    uchar* to = full.bits();
    const qsizetype toStride = full.bytesPerLine();
    for (int y = 0; y < fullHeight; ++y) {
        const int sourceY = y <= midY ? y : std::max(midY, y - dropY);
        const uchar* row = from + sourceY * fromStride;
        uchar* out = to + y * toStride;
        std::memcpy(out, row, size_t(midX + 1));
        std::memset(out + midX + 1, row[midX], size_t(dropX));
        std::memcpy(out + midX + 1 + dropX, row + midX + 1, size_t(small.width() - midX - 1));
    }
    return full;
}

} // namespace

void SoftShadow::draw(QPainter& p, const QRectF& rect, double corner, double blur,
                      const QPointF& offset, double opacity) {
    const qreal dpr = p.device()->devicePixelRatioF();
    const int margin = int(std::ceil(blur * blurReach)) + 2;
    const QString key = QStringLiteral("%1x%2r%3b%4d%5")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(corner)
                            .arg(blur)
                            .arg(dpr);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        QImage image = blurredShape(rect.size(), corner, blur, margin, dpr);
        image.setDevicePixelRatio(dpr);
        it = cache_.insert(key, image);
    }
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(rect.topLeft() + offset - QPointF(margin, margin), *it);
    p.restore();
}

} // namespace quillet
