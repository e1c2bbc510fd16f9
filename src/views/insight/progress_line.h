#pragma once
#include <QWidget>

class QVariantAnimation;

namespace quillet {

// A thin determinate progress bar in the accent colour on a hairline track. Hidden by opacity
// only, so it keeps its place; changes of the value glide with the smooth spring.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ProgressLine(QWidget* parent = nullptr);

    // The value 0 … 1 it shows once any glide has settled.
    qreal value() const { return value_; }
    void setValue(qreal value, bool animated);
    bool isShown() const { return shown_; }
    void setShown(bool shown);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal value_ = 0;
    qreal drawn_ = 0;
    bool shown_ = false;
    QVariantAnimation* glide_;
};

} // namespace quillet
