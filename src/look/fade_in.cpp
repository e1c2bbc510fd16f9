#include "look/fade_in.h"
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace quillet {

// Fades a widget in by attaching an opacity effect that starts at 0. An animation, parented to the
// widget and deleted once it stops, drives the effect to 1.
void fadeIn(QWidget* widget, int ms) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(widget);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The guard lets both slots tell whether the effect is gone, for instance when another
    // setGraphicsEffect call replaced and deleted it during the fade.
    QPointer<QGraphicsOpacityEffect> guard(effect);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                     [guard](const QVariant& v) {
                         if (guard) guard->setOpacity(v.toDouble());
                     });
    // Removes only this fade's own effect; an effect set on the widget meanwhile stays.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, guard] {
        // Drawing without the effect again is cheaper and keeps text crisp.
        if (guard && widget->graphicsEffect() == guard) widget->setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quillet
