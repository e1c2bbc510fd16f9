/*
 * ScaleFadeEffect paints its source pixmap scaled about its centre and with its opacity multiplied
 * in; when both are 1 it hands the source straight through. scaleFadeIn installs one on a widget,
 * starting at opacity 0 and fromScale. A self-deleting animation on the smooth spring takes both
 * to 1, and at the end the effect is removed if it is still the widget's.
 */
#include "look/scale_fade.h"
#include "look/smooth_spring.h"
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace quillet {

ScaleFadeEffect::ScaleFadeEffect(QObject* parent) : QGraphicsEffect(parent) {}

void ScaleFadeEffect::setScale(qreal scale) {
    // An unchanged value costs no repaint.
    if (qFuzzyCompare(scale, scale_)) return;
    scale_ = scale;
    update();
}

void ScaleFadeEffect::setOpacity(qreal opacity) {
    if (qFuzzyCompare(opacity, opacity_)) return;
    opacity_ = opacity;
    update();
}

void ScaleFadeEffect::draw(QPainter* painter) {
    if (qFuzzyCompare(scale_, 1.0) && qFuzzyCompare(opacity_, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    if (pixmap.isNull()) return;
    // The pixmap is in device pixels; dividing by its ratio gives the logical size, so the centre
    // is right on high-DPI screens.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QPointF centre = QPointF(offset) + QPointF(size.width(), size.height()) / 2;
    painter->save();
    // Multiplying keeps any opacity the painter already carries.
    painter->setOpacity(painter->opacity() * opacity_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating to the centre, scaling and translating back scales about the centre rather than
    // the origin.
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

void scaleFadeIn(QWidget* widget, qreal fromScale, int ms) {
    auto* effect = new ScaleFadeEffect(widget);
    effect->setScale(fromScale);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    // Parented to the widget and deleted when stopped, so it outlives neither the widget nor its
    // own run.
    auto* animation = new QVariantAnimation(widget);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    animation->setEasingCurve(smoothSpringCurve());
    QPointer<ScaleFadeEffect> guard(effect);
    // guard goes null if the effect is deleted, for instance when another effect replaces it on
    // the widget.
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                     [guard, fromScale](const QVariant& v) {
                         if (!guard) return;
                         const qreal t = v.toReal();
                         guard->setOpacity(t);
                         // For fromScale 0.9 at t = 0.5 the scale is 0.95.
                         guard->setScale(fromScale + (1 - fromScale) * t);
                     });
    // Only this effect is taken off; an effect someone set since is left alone.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, guard] {
        // Drawing without the effect again is cheaper and keeps text crisp.
        if (guard && widget->graphicsEffect() == guard) widget->setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quillet
