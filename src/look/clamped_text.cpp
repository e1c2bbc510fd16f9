/*
 * Draws plain text wrapped to at most maxLines lines, eliding the last line when text remains.
 * Layouts are computed per width from a prefix of the text long enough to fill those lines. They
 * are cached for the three most recent widths. Changes to the text or font clear that cache and
 * ask for new geometry.
 */
#include "look/clamped_text.h"
#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace quillet {

ClampedText::ClampedText(int maxLines, QWidget* parent)
    : QWidget(parent), maxLines_(std::max(1, maxLines)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    laidOut_.clear();
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void ClampedText::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void ClampedText::setStruckOut(bool struck) {
    if (struck == isStruckOut()) return;
    QFont f = font();
    f.setStrikeOut(struck);
    setFont(f);
}

namespace {
constexpr size_t widthsKept = 3;
// The widest line the size hint measures, wider than any screen.
constexpr int widestLine = 8192;

// The beginning of `text` up to `count` characters, never half of a surrogate pair.
QString beginning(const QString& text, qsizetype count) {
    if (text.size() <= count) return text;
    // Stepping back one character keeps a high surrogate from being split from its low half.
    if (count > 0 && text.at(count - 1).isHighSurrogate()) --count;
    return text.left(count);
}

// The most characters `lines` lines of `width` pixels show, each with the break that ends it.
qsizetype shownCharacters(int lines, int width) {
    // For 2 lines at 100 pixels this gives 204 characters; a negative width counts as zero, giving
    // 2 per line.
    return qsizetype(lines) * (qsizetype(std::max(width, 0)) + 2);
}
} // namespace

QString ClampedText::laidOutText(int width) const {
    return beginning(text_, shownCharacters(maxLines_, width));
}

ClampedText::Layout ClampedText::layoutAt(int width) const {
    for (const auto& [at, layout] : laidOut_)
        if (at == width) return layout;
    if (laidOut_.size() == widthsKept) laidOut_.erase(laidOut_.begin());
    laidOut_.emplace_back(width, makeLayout(width));
    return laidOut_.back().second;
}

ClampedText::Layout ClampedText::makeLayout(int width) const {
    Layout result;
    if (text_.isEmpty() || width <= 0) return result;
    QString text = laidOutText(width);
    // Cut means the prefix dropped text, so the last line must be elided even when the layout
    // fits.
    const bool cut = text.size() < text_.size();
    // Line separators make QTextLayout break where the text has its own newlines.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype consumed = 0;
    qsizetype lastStart = 0;
    while (result.lines.size() < maxLines_) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        // A line that ends at a break keeps the separator in its range, and the separator is not
        // drawn.
        if (piece.endsWith(QChar::LineSeparator)) piece.chop(1);
        result.lines << piece;
        lastStart = line.textStart();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if ((consumed < text.size() || cut) && !result.lines.isEmpty()) {
        // The last line takes the rest of the text, elided to the width.
        QString rest = text.mid(lastStart);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        // The ellipsis marks the cut even when the rest fits the width.
        if (cut) rest += QChar(0x2026); // more follows what was laid out
        result.lines.back() =
            QFontMetrics(font()).elidedText(rest.trimmed(), Qt::ElideRight, width);
        result.elided = true;
    }
    return result;
}

QStringList ClampedText::lines(int width) const {
    return layoutAt(width).lines;
}

bool ClampedText::isElided() const {
    return layoutAt(width()).elided;
}

int ClampedText::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    const qsizetype n = std::max<qsizetype>(1, layoutAt(width).lines.size());
    // For 2 lines with 17-pixel spacing and 1 pixel of leading this gives 33 pixels; an empty text
    // still takes one line.
    return int(n) * fm.lineSpacing() - fm.leading();
}

QSize ClampedText::sizeHint() const {
    const QFontMetrics fm(font());
    int widest = 0;
    // Measures each hard line unwrapped, using a prefix taken at a width no screen reaches.
    for (const QString& line : laidOutText(widestLine).split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // At least four average characters wide, the same width as minimumSizeHint.
    const int w = std::max(widest, fm.averageCharWidth() * 4);
    return QSize(w, heightForWidth(w));
}

QSize ClampedText::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return QSize(fm.averageCharWidth() * 4, fm.height());
}

void ClampedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    int y = fm.ascent();
    for (const QString& line : layoutAt(width()).lines) {
        p.drawText(QPointF(0, y), line);
        y += fm.lineSpacing();
    }
}

void ClampedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        laidOut_.clear();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace quillet
