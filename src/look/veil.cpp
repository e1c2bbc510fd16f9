#include "look/veil.h"
#include "look/accessible_hiding.h"
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace quillet {

namespace {

bool onScreen(const QWidget* widget) {
    return widget->isVisible() && !widget->window()->isMinimized();
}

// The sibling that `widget` stacks right under, or null when it is on top.
QWidget* siblingAbove(QWidget* widget) {
    bool passed = false;
    for (QObject* child : widget->parentWidget()->children()) {
        if (child == widget) {
            passed = true;
            continue;
        }
        auto* sibling = qobject_cast<QWidget*>(child);
        if (passed && sibling && !sibling->isWindow()) return sibling;
    }
    return nullptr;
}

} // namespace

Veil::Veil(QWidget* over, const QColor& color, qreal fromScale, qreal from, int ms, QPixmap* frame)
    : QWidget(over->parentWidget()), over_(over), color_(color), fromScale_(fromScale),
      progress_(from), animation_(new QVariantAnimation(this)), frame_(frame ? frame : &ownFrame_) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It paints every pixel: what lies under it is not drawn meanwhile.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this); // only a picture of the page, which speaks for itself
    setGeometry(over->geometry());
    if (QWidget* above = siblingAbove(over))
        stackUnder(above);
    else
        raise();
    over->installEventFilter(this);
    window()->installEventFilter(this);
    connect(over, &QObject::destroyed, this, &QObject::deleteLater);

    animation_->setStartValue(from);
    animation_->setEndValue(1.0);
    animation_->setDuration(std::max(1, int(ms * (1 - from))));
    // As a fade of the widget's own opacity would run (critically damped, no overshoot).
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setProgress(v.toReal()); });
    connect(animation_, &QVariantAnimation::finished, this, &Veil::finish);
    show();
    animation_->start();
}

qreal Veil::scale() const {
    return fromScale_ + (1 - fromScale_) * progress_;
}

void Veil::setProgress(qreal progress) {
    progress_ = progress;
    update();
}

void Veil::finish() {
    // Gone at once: the widget beneath draws itself from the next frame on.
    animation_->stop();
    progress_ = 1;
    hide();
    deleteLater();
}

bool Veil::eventFilter(QObject* watched, QEvent* event) {
    if (watched == over_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            setGeometry(over_->geometry());
            break;
        case QEvent::Hide:
            finish();
            break;
        default:
            break;
        }
    } else if (watched == window()) {
        if (event->type() == QEvent::Hide ||
            (event->type() == QEvent::WindowStateChange && window()->isMinimized()))
            finish();
    }
    return false;
}

void Veil::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    if (!over_ || progress_ <= 0) return;
    // The live widget, drawn as it is now at its own size (text drawn at its size keeps its
    // glyph cache), then scaled about the centre at the fade's opacity.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(over_->size()) * ratio).toSize();
    if (frame_->size() != pixels) *frame_ = QPixmap(pixels);
    frame_->setDevicePixelRatio(ratio);
    QPixmap& frame = *frame_;
    frame.fill(color_);
    over_->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPointF centre = QRectF(rect()).center();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(progress_);
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);
    painter.drawPixmap(QPointF(0, 0), frame);
}

Veil* unveil(QWidget* widget, const QColor& color, int ms, qreal fromScale, qreal from,
             QPixmap* frame) {
    if (!widget->parentWidget() || !onScreen(widget) || from >= 1) return nullptr;
    return new Veil(widget, color, fromScale, std::max<qreal>(0, from), ms, frame);
}

} // namespace quillet
