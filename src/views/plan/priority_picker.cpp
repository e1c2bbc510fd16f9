#include "views/plan/priority_picker.h"
#include "look/accessible_hiding.h"
#include "look/palette.h"
#include "look/priority_tint.h"
#include "look/rolling_label.h"
#include "look/tabular_digits.h"
#include "look/text_style.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace quillet {

PriorityPicker::PriorityPicker(int priority, QWidget* parent)
    : QWidget(parent), priority_(priority), label_(new QLabel(QStringLiteral("Priority"), this)),
      slider_(new QSlider(Qt::Horizontal, this)), number_(new RollingLabel(QString(), this)) {
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(textFont(TextStyle::subheadline));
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
    });
}

int PriorityPicker::priorityFromSlider(double value) {
    return int(std::lround(value));
}

QString PriorityPicker::numberText() const {
    return QString::number(priority_);
}

void PriorityPicker::setPriority(int priority) {
    if (priority == priority_) return;
    priority_ = priority;
    showPriority();
    emit priorityChanged(priority_);
}

void PriorityPicker::showPriority() {
    if (slider_->value() != priority_) {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(priority_);
    }
    slider_->setAccessibleDescription(QString::number(priority_) + QStringLiteral(" of 10"));
    number_->setText(numberText());
    QPalette p = number_->palette();
    p.setColor(QPalette::WindowText, priorityTint(priority_));
    number_->setPalette(p);
}

} // namespace quillet
