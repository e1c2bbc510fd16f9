#pragma once
#include <QGraphicsEffect>

namespace quillet {

// Draws its widget scaled about the widget's centre and with an opacity, for things that grow
// or shrink into place as they fade. At scale 1 and opacity 1 it draws the widget unchanged.
class ScaleFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ScaleFadeEffect(QObject* parent = nullptr);

    qreal scale() const { return scale_; }
    qreal opacity() const { return opacity_; }
    void setScale(qreal scale);
    void setOpacity(qreal opacity);

protected:
    void draw(QPainter* painter) override;

private:
    qreal scale_ = 1;
    qreal opacity_ = 1;
};

// Fades a widget in over `ms` while it grows from `fromScale` to its own size, both on the
// smooth spring. The widget takes input at once; only its drawing catches up, and once done it
// draws without the effect again.
void scaleFadeIn(QWidget* widget, qreal fromScale, int ms);

} // namespace quillet
