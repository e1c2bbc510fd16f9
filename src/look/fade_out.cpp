#include "look/fade_out.h"
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

namespace quillet {

// Fades a widget out with an opacity effect animated from 1 to 0, then hides it and schedules its
// deletion. It stops taking mouse and keyboard input before any of that starts.
void fadeOutAndDelete(QWidget* widget, int ms) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QWidget* focus = QApplication::focusWidget(); focus && widget->isAncestorOf(focus))
        focus->clearFocus();
    // A hidden widget or a zero or negative duration has nothing to show, so the widget goes at
    // once.
    if (!widget->isVisible() || ms <= 0) {
        widget->hide();
        widget->deleteLater();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(widget);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                     [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    // deleteLater rather than delete, because the finished signal is being emitted by an animation
    // that is a child of the widget.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget] {
        widget->hide();
        widget->deleteLater();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quillet
