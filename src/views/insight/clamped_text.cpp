/*
 * Wraps the text with QTextLayout at a given width, keeps at most maxLines lines and elides the
 * last. lines() serves heightForWidth() and paintEvent() alike, so the reported height always
 * matches what is drawn. A font change updates the geometry so layouts ask again.
 */
#include "views/insight/clamped_text.h"
#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace quillet {

ClampedText::ClampedText(int maxLines, QWidget* parent) : QWidget(parent), maxLines_(maxLines) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts then ask heightForWidth(), so the widget grows as wrapping adds lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString& text) {
    // Unchanged text returns early, avoiding a needless relayout and repaint.
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ClampedText::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QStringList ClampedText::lines(int width) const {
    // Line breaks in the text count as spaces: a title is one paragraph.
    QString flat = text_;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Clamped to at least 1 so a zero or negative width still gives the layout a positive line
        // width.
        line.setLineWidth(std::max(1, width));
        // With maxLines 2, the first line is added as laid out; the second takes all the remaining
        // text elided to the width.
        if (result.size() == maxLines_ - 1) {
            // The last allowed line takes the rest of the text, elided.
            const QString rest = flat.mid(line.textStart());
            result << fontMetrics().elidedText(rest, Qt::ElideRight, std::max(1, width));
            break;
        }
        // Trimmed so the space at a wrap point is not drawn at the line's end.
        result << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Empty text still yields one empty line, so the widget keeps one line's height.
    if (result.isEmpty()) result << QString();
    return result;
}

int ClampedText::heightForWidth(int width) const {
    // Height is the line count times the line spacing: 3 lines at 17 px give 51.
    return int(lines(width).size()) * fontMetrics().lineSpacing();
}

QSize ClampedText::sizeHint() const {
    // The preferred size is the whole text on one line; minimumSizeHint allows a width of 0 and
    // relies on wrapping.
    return QSize(fontMetrics().horizontalAdvance(text_), fontMetrics().lineSpacing());
}

QSize ClampedText::minimumSizeHint() const {
    return QSize(0, fontMetrics().lineSpacing());
}

void ClampedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

void ClampedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(color_);
    const int step = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& line : lines(width())) {
        p.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

} // namespace quillet
