/*
 * Draws a streak as an accent flame glyph followed by its "N days" text in a fixed 12-pixel font,
 * sizing itself from that font's metrics. setDays relayouts and repaints only when the count
 * changes.
 */
#include "views/insight/streak_label.h"
#include "look/palette.h"
#include "views/insight/daily_glyphs.h"
#include <QEvent>
#include <QPainter>

namespace quillet {

namespace {
constexpr int spacing = 3;
constexpr int textPixels = 12;
constexpr qreal flameScale = 0.9; // the small image scale: a little under the text's height
} // namespace

QString streakTitle(qint64 days) {
    return days == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(days);
}

// Starting at -1 means the first setDays differs and sets the name and geometry, unless days is
// itself -1.
StreakLabel::StreakLabel(qint64 days, QWidget* parent) : QWidget(parent), days_(-1) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setDays(days);
    Palette::follow(this, [this] { update(); });
}

void StreakLabel::setDays(qint64 days) {
    if (days == days_) return;
    days_ = days;
    setAccessibleName(QStringLiteral("%1-day streak").arg(days));
    updateGeometry();
    update();
}

QFont StreakLabel::textFont() const {
    QFont f = font();
    f.setPixelSize(textPixels);
    return f;
}

QSize StreakLabel::sizeHint() const {
    const QFontMetrics fm(textFont());
    // With a font 15 pixels high, the flame is int(13.5) = 13 pixels square and the width is 13 +
    // 3 + text advance + 1.
    const int icon = int(fm.height() * flameScale);
    return QSize(icon + spacing + fm.horizontalAdvance(text()) + 1, fm.height());
}

void StreakLabel::changeEvent(QEvent* event) {
    // Only the pixel size is forced; the family and weight still come from font(), so a font
    // change can alter the metrics.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

void StreakLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(textFont());
    const qreal icon = fm.height() * flameScale;
    const QRectF flame(0, (height() - icon) / 2.0, icon, icon);
    drawDailyGlyph(p, DailyGlyph::flame, flame, Palette::accent());
    p.setFont(textFont());
    p.setPen(Palette::inkSecondary());
    p.drawText(QRectF(icon + spacing, 0, width() - icon - spacing, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace quillet
