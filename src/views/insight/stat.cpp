/*
 * Shows a statistic as a demibold value in a RollingLabel, 4 pixels above a smaller caption in the
 * secondary colour. Both colours follow the palette. set() replaces both texts together with one
 * combined accessible name.
 */
#include "views/insight/stat.h"
#include "look/palette.h"
#include "look/rolling_label.h"
#include "look/text_style.h"
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

Stat::Stat(QWidget* parent) : QWidget(parent), value_(new RollingLabel), label_(new QLabel) {
    // Plain text, so values and captions containing angle brackets are never read as markup.
    value_->setTextFormat(Qt::PlainText);
    label_->setTextFormat(Qt::PlainText);
    value_->setFont(textFont(TextStyle::title2, QFont::DemiBold));
    label_->setFont(textFont(TextStyle::footnote));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(value_);
    layout->addWidget(label_);
    Palette::follow(this, [this] {
        value_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::ink().name()));
        label_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::inkSecondary().name()));
    });
}

void Stat::set(const QString& value, const QString& label) {
    value_->setText(value);
    label_->setText(label);
    // For the value "12" and the label "entries", the name is "12 entries".
    setAccessibleName(value + QLatin1Char(' ') + label); // read as one element
}

QString Stat::value() const {
    return value_->text();
}

QString Stat::label() const {
    return label_->text();
}

} // namespace quillet
