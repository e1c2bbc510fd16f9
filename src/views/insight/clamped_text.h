#pragma once
#include <QColor>
#include <QWidget>

namespace quillet {

// Plain text that wraps onto at most `maxLines` lines, the last one elided when the text needs
// more. It takes no mouse input, so clicks reach the row beneath.
class ClampedText : public QWidget {
    Q_OBJECT
public:
    explicit ClampedText(int maxLines, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // The lines as they are drawn at a width.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    int maxLines_;
    QString text_;
    QColor color_;
};

} // namespace quillet
