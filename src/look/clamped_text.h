#pragma once
#include <QColor>
#include <QWidget>
#include <utility>
#include <vector>

namespace quillet {

// Plain text wrapped onto at most `maxLines` lines, the last one elided when the text goes on.
// Its height follows its width. Line breaks in the text start new lines. It only shows: clicks,
// double clicks and drags go to the row or card beneath.
class ClampedText : public QWidget {
    Q_OBJECT
public:
    explicit ClampedText(int maxLines, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    int maxLines() const { return maxLines_; }
    // Invalid (the default): the palette's window text.
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // Draws the text struck through (in its own colour).
    void setStruckOut(bool struck);
    bool isStruckOut() const { return font().strikeOut(); }

    // The lines as drawn at `width`: at most maxLines, the last elided when text is left over;
    // none for an empty text.
    QStringList lines(int width) const;
    // The part of the text laid out at `width`: no more than maxLines lines of that width can
    // show, as no character shown is narrower than a pixel. The rest is never measured.
    QString laidOutText(int width) const;
    // Whether the text at the current width needs more lines than it may show.
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    // The height of the lines drawn at `width`; one line's for an empty text.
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
    Layout makeLayout(int width) const;

    int maxLines_;
    QString text_;
    QColor color_;
    // The text laid out at the last few widths asked for: a layout pass asks for the height at
    // a width several times, and drawing asks for the lines at the width it got.
    mutable std::vector<std::pair<int, Layout>> laidOut_;
};

} // namespace quillet
