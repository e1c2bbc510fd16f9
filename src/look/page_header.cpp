/*
 * Builds a tab header from a bold 30-pixel title over a 13-pixel subtitle. Both are stacked in a
 * column that sits bottom-aligned at the left of a row, with optional trailing controls
 * bottom-aligned at the right. The text colours are set as style sheets and set again on each
 * appearance change. The setters and getters go straight to the two labels.
 */
#include "look/page_header.h"
#include "look/palette.h"
#include "look/rolling_label.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

PageHeader::PageHeader(const QString& title, const QString& subtitle, QWidget* trailing,
                       QWidget* parent)
    : QWidget(parent), title_(new QLabel(title)), subtitle_(new RollingLabel(subtitle)) {
    title_->setTextFormat(Qt::PlainText);
    subtitle_->setTextFormat(Qt::PlainText);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(30);
    titleFont.setBold(true);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    title_->setFont(titleFont);
    QFont subtitleFont = subtitle_->font();
    subtitleFont.setPixelSize(13);
    subtitle_->setFont(subtitleFont);
    // An empty subtitle still keeps its line.
    subtitle_->setMinimumHeight(QFontMetrics(subtitleFont).height());

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 46, 0, 20);
    row->addLayout(texts);
    // The stretch takes all spare width, which pushes trailing against the right edge.
    row->addStretch(1);
    // A null trailing adds nothing, so the row then holds only the texts and the stretch.
    if (trailing) row->addWidget(trailing, 0, Qt::AlignBottom);
    row->setAlignment(texts, Qt::AlignBottom);

    Palette::follow(this, [this] {
        // name() gives #rrggbb and drops alpha, which loses nothing here because every palette
        // colour is built opaque.
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::ink().name()));
        subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::inkSecondary().name()));
    });
}

void PageHeader::setTitle(const QString& title) {
    title_->setText(title);
}
void PageHeader::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
}
QString PageHeader::title() const {
    return title_->text();
}
QString PageHeader::subtitle() const {
    return subtitle_->text();
}

} // namespace quillet
