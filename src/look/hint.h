#pragma once
#include <QWidget>

namespace quillet {

// One key legend: a small key cap followed by a caption.
class Hint : public QWidget {
    Q_OBJECT
public:
    Hint(const QString& keys, const QString& text, QWidget* parent = nullptr);

    QString keys() const { return keys_; }
    QString text() const { return text_; }
    // The key cap's rectangle inside the widget.
    QRect keyCapRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont capFont() const;
    QFont captionFont() const;
    QString keys_;
    QString text_;
};

} // namespace quillet
