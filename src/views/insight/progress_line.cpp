/*
 * A thin bar that eases toward its value. setValue clamps and stores the target in value_, then
 * either sets drawn_ at once or lets glide_ animate drawn_ toward the target, repainting on each
 * step. paintEvent draws only drawn_, and draws nothing while shown_ is false, though the fixed
 * height keeps its place.
 */
#include "views/insight/progress_line.h"
#include "look/palette.h"
#include "look/smooth_spring.h"
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>

namespace quillet {

namespace {
constexpr int barHeight = 6;
}

ProgressLine::ProgressLine(QWidget* parent) : QWidget(parent), glide_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
    setAccessibleName(QStringLiteral("Progress"));
    glide_->setDuration(smoothSpringDuration);
    glide_->setEasingCurve(smoothSpringCurve());
    connect(glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        drawn_ = v.toReal();
        update();
    });
    Palette::follow(this, [this] { update(); });
}

QSize ProgressLine::sizeHint() const {
    return QSize(200, barHeight);
}

void ProgressLine::setValue(qreal value, bool animated) {
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_) return;
    value_ = value;
    glide_->stop();
    // An animation that could not be seen is skipped. A glide interrupted by a new value starts
    // from drawn_, the bar as last drawn, not from the old value.
    if (!animated || !isVisible()) {
        drawn_ = value_;
        update();
        return;
    }
    glide_->setStartValue(drawn_);
    glide_->setEndValue(value_);
    glide_->start();
}

void ProgressLine::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    update();
}

void ProgressLine::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, Palette::hairline());
    if (drawn_ <= 0) return;
    QRectF bar = track;
    // The bar is at least as wide as it is tall, so a small value still shows a round dot: at
    // width 200, 0.01 gives 2 px, which is raised to 6.
    bar.setWidth(std::max(track.height(), track.width() * drawn_));
    QPainterPath barPath;
    barPath.addRoundedRect(bar, radius, radius);
    p.fillPath(barPath, Palette::accent());
}

} // namespace quillet
