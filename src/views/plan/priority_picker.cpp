/*
 * Builds the priority row and keeps its slider, rolling number and tinted colour in step with one
 * stored priority. Slider moves and outside calls both go through setPriority, which stores the
 * value, refreshes the display through showPriority and emits priorityChanged. showPriority writes
 * the slider back only under a signal blocker, so the update never loops back into setPriority.
 * The number's colour comes from a spring that showPriority sends toward the new priority, and
 * each spring step repaints the tint.
 */
#include "views/plan/priority_picker.h"
#include "look/accessible_hiding.h"
#include "look/palette.h"
#include "look/priority_tint.h"
#include "look/rolling_label.h"
#include "look/spring_value.h"
#include "look/tabular_digits.h"
#include "look/text_style.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace quillet {

namespace {
// The number's roll and tint shift (spring response 0.5 s, damping fraction 0.85).
constexpr double numberResponse = 0.5;
constexpr double numberDamping = 0.85;
} // namespace

PriorityPicker::PriorityPicker(int priority, QWidget* parent)
    : QWidget(parent), priority_(priority), label_(new QLabel(QStringLiteral("Priority"), this)),
      slider_(new QSlider(Qt::Horizontal, this)), number_(new RollingLabel(QString(), this)),
      tint_(new SpringValue(number_, numberResponse, numberDamping, priority)) {
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(textFont(TextStyle::subheadline));
    // With the page step equal to the single step, page keys and clicks on the track also move by
    // one priority.
    slider_->setRange(1, 10);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setValue(priority_);
    slider_->setAccessibleName(QStringLiteral("Priority"));
    number_->setTextFormat(Qt::PlainText);
    number_->setFont(withTabularDigits(textFont(TextStyle::headline)));
    number_->setFixedWidth(28);
    number_->setAlignment(Qt::AlignCenter);
    hideFromAccessibility(number_); // the slider speaks for the value
    // The tint shifts from one priority's to the next along the way between them.
    connect(tint_, &SpringValue::valueChanged, this, &PriorityPicker::paintTint);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(label_);
    row->addWidget(slider_, 1);
    row->addWidget(number_);

    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { setPriority(priorityFromSlider(value)); });
    Palette::follow(this, [this] {
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, Palette::inkSecondary());
        label_->setPalette(p);
        QPalette s = slider_->palette();
        s.setColor(QPalette::Highlight, Palette::accent());
        slider_->setPalette(s);
        showPriority();
        paintTint(); // the colours behind the tint changed
    });
}

int PriorityPicker::priorityFromSlider(double value) {
    // For example, 6.4 gives 6 and 6.5 gives 7.
    return int(std::lround(value));
}

QString PriorityPicker::numberText() const {
    return QString::number(priority_);
}

void PriorityPicker::setPriority(int priority) {
    // The early return keeps priorityChanged from firing for a repeated value, such as the slider
    // echoing a value it was just given.
    if (priority == priority_) return;
    priority_ = priority;
    showPriority();
    emit priorityChanged(priority_);
}

void PriorityPicker::showPriority() {
    // The slider is written only when it differs, and with its signals blocked, so its
    // valueChanged connection does not call setPriority again.
    if (slider_->value() != priority_) {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(priority_);
    }
    slider_->setAccessibleDescription(QString::number(priority_) + QStringLiteral(" of 10"));
    number_->setText(numberText());
    // This only starts the spring toward the new priority; the colour changes later, in paintTint,
    // as the spring reports its values.
    tint_->moveTo(priority_);
}

QColor PriorityPicker::numberTint() const {
    return number_->palette().color(QPalette::WindowText);
}

void PriorityPicker::paintTint() {
    QPalette p = number_->palette();
    // At rest the tint is exactly the priority's.
    p.setColor(QPalette::WindowText,
               tint_->isMoving() ? priorityTintAt(tint_->value()) : priorityTint(priority_));
    number_->setPalette(p);
}

} // namespace quillet
