#include "look/veil.h"
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace quillet {

namespace {

class Veil : public QWidget {
public:
    Veil(QWidget* over, const QColor& color) : QWidget(over), color_(color) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(over->rect());
        over->installEventFilter(this);
    }
    void setCover(qreal cover) {
        cover_ = cover;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent()) {
            if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
            // A child the widget raises later stays under the cover.
            if (event->type() == QEvent::ChildAdded) raise();
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QColor c = color_;
        c.setAlphaF(float(cover_));
        QPainter(this).fillRect(rect(), c);
    }

private:
    QColor color_;
    qreal cover_ = 1;
};

} // namespace

void unveil(QWidget* widget, const QColor& color, int ms) {
    auto* veil = new Veil(widget, color);
    veil->raise();
    veil->show();
    auto* animation = new QVariantAnimation(veil);
    // The widget's share of the mix, as fadeIn's opacity runs; the cover is what is left.
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, veil,
                     [veil](const QVariant& v) { veil->setCover(1 - v.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, veil, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quillet
