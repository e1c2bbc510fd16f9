#pragma once
#include <QWidget>

namespace quillet {

// Plain text wrapped onto at most `maxLines` lines, the last one elided when the text goes on.
// Its height follows its width. Line breaks in the text start new lines.
class ClampedLabel : public QWidget {
    Q_OBJECT
public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    int maxLines() const { return maxLines_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Draws the text struck through (in its own colour).
    void setStruckOut(bool struck);
    bool isStruckOut() const { return font().strikeOut(); }

    // The lines as drawn at `width`: at most maxLines, the last elided when text is left over.
    QStringList lines(int width) const;
    // Whether the text at the current width needs more lines than it may show.
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout {
        QStringList lines;
        bool elided = false;
    };
    Layout layoutAt(int width) const;

    QString text_;
    int maxLines_;
    QColor color_;
};

} // namespace quillet
