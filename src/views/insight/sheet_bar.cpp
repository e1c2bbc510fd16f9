/*
 * Builds a sheet's header row: a plain-text headline title that takes all spare width, and a Done
 * button whose clicks are re-emitted as doneClicked. The title colour is reset from the palette
 * each time it changes.
 */
#include "views/insight/sheet_bar.h"
#include "look/palette.h"
#include "look/text_style.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quillet {

SheetBar::SheetBar(const QString& title, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title)), done_(new QPushButton(QStringLiteral("Done"))) {
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(textFont(TextStyle::headline));
    // Marked as the default button, but it does not become the default merely by taking focus.
    done_->setDefault(true);
    done_->setAutoDefault(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title_, 1);
    row->addWidget(done_);
    connect(done_, &QPushButton::clicked, this, &SheetBar::doneClicked);
    Palette::follow(this, [this] {
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::ink().name()));
    });
}

QString SheetBar::title() const {
    return title_->text();
}

} // namespace quillet
