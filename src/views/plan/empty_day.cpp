/*
 * Draws the Today page's empty state: a painted sun, a bold message and a capsule button in the
 * accent colour, stacked and centred between two equal stretches. The button paints its own title
 * and, beside it, the shortcut's text dimmed, and its size hint fits both. Clicking it runs the
 * onAdd callback given to EmptyDay, if there is one. Each part follows the palette and repaints or
 * recolours when the appearance changes.
 */
#include "views/plan/empty_day.h"
#include "look/accessible_hiding.h"
#include "look/palette.h"
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace quillet {

namespace {
constexpr int sunSide = 40;
constexpr int messagePixels = 17;
constexpr int stackSpacing = 14;
constexpr int buttonPixels = 13;
constexpr int buttonHeight = 30;
constexpr int buttonPaddingH = 6 + 12; // the label's own padding plus the capsule's
constexpr int labelSpacing = 8;
constexpr qreal shortcutOpacity = 0.7;

// The sun symbol: a disc and eight rays in thin strokes, in the accent colour.
class SunSymbol : public QWidget {
public:
    // Fixed at 40 by 40; screen readers skip it, and it repaints on a palette change so the accent
    // colour follows.
    explicit SunSymbol(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(sunSide, sunSide);
        hideFromAccessibility(this);
        Palette::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        // Sizes are fractions of the shorter side: at 40 pixels the stroke is 2, the disc's radius
        // 8, and each ray runs from 12.8 to 18 pixels out from the centre.
        const qreal side = std::min(width(), height());
        QPen pen(Palette::accent(), side * 0.05, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal disc = side * 0.2;
        p.drawEllipse(c, disc, disc);
        for (int i = 0; i < 8; ++i) {
            // Rays are a quarter pi apart, the first pointing right; since y grows downward, the
            // angle turns clockwise.
            const qreal a = i * std::numbers::pi / 4;
            const QPointF dir(std::cos(a), std::sin(a));
            p.drawLine(c + dir * side * 0.32, c + dir * side * 0.45);
        }
    }
};
} // namespace

AddTaskButton::AddTaskButton(QWidget* parent) : QAbstractButton(parent) {
    setText(QStringLiteral("Add a task"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text());
    setAccessibleDescription(shortcutText());
    QFont f = font();
    f.setPixelSize(buttonPixels);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    Palette::follow(this, [this] { update(); });
}

QString AddTaskButton::shortcutText() {
    // NativeText writes the keys as the platform does, so on macOS the Control key shows as the
    // Command sign.
    return QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
}

QSize AddTaskButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Both texts, the gap between them and the padding on each side: a 60-pixel title and a
    // 40-pixel shortcut give 60 + 8 + 40 + 36 = 144.
    const int w = fm.horizontalAdvance(text()) + labelSpacing +
                  fm.horizontalAdvance(shortcutText()) + 2 * buttonPaddingH;
    return QSize(w, buttonHeight);
}

void AddTaskButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::accent();
    // Pressed wins over hover when both hold.
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Half the height as radius makes both ends half circles, a capsule at any width.
    const qreal radius = height() / 2.0;
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(Palette::ink(), 1.5));
        p.setBrush(Qt::NoBrush);
        // The focus ring is inset by a pixel so the 1.5-pixel pen stays inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    const int total = textWidth + labelSpacing + fm.horizontalAdvance(shortcutText());
    // Title and shortcut are centred as one run; the shortcut starts after the title and the gap.
    const int x = (width() - total) / 2;
    // Centres the ascent-to-descent box: with height 30, ascent 12 and descent 3, the baseline is
    // (30 + 12 - 3) / 2 = 19 in integer division.
    const int baseline = (height() + fm.ascent() - fm.descent()) / 2;
    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(x, baseline, text());
    QColor dim(Qt::white);
    dim.setAlphaF(shortcutOpacity);
    p.setPen(dim);
    p.drawText(x + textWidth + labelSpacing, baseline, shortcutText());
}

// The label and the button are made without a parent; the layout below gives them this widget as
// parent.
EmptyDay::EmptyDay(std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), onAdd_(std::move(onAdd)),
      message_(new QLabel(QStringLiteral("Nothing planned for today"))),
      button_(new AddTaskButton) {
    message_->setTextFormat(Qt::PlainText);
    QFont f = message_->font();
    f.setPixelSize(messagePixels);
    f.setWeight(QFont::DemiBold);
    message_->setFont(f);

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(stackSpacing);
    // Equal stretches above and below keep the three parts centred vertically.
    stack->addStretch(1);
    stack->addWidget(new SunSymbol, 0, Qt::AlignHCenter);
    stack->addWidget(message_, 0, Qt::AlignHCenter);
    stack->addWidget(button_, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    connect(button_, &QAbstractButton::clicked, this, [this] {
        // onAdd_ may be empty; then a click does nothing.
        if (onAdd_) onAdd_();
    });
    Palette::follow(this, [this] {
        QPalette p = message_->palette();
        p.setColor(QPalette::WindowText, Palette::ink());
        message_->setPalette(p);
    });
}

QString EmptyDay::message() const {
    return message_->text();
}

} // namespace quillet
