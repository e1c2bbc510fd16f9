/*
 * Builds the pieces settings forms are made of: sections with a small header, a rounded card of
 * rows and an optional footer, and inside them rows pairing an icon-and-text label with a control,
 * a path label that shortens itself to fit, and a hand-drawn button. Colours come from Palette and
 * are applied again through Palette::follow whenever it changes. The shared form:: constants set
 * the padding, icon size and gap everywhere, so the card's hairlines, the titles and the buttons'
 * icons line up at the same left edge.
 */
#include "shell/settings_form.h"
#include "look/accessible_hiding.h"
#include "look/accessible_label.h"
#include "look/palette.h"
#include "look/symbol.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int headerPixelSize = 12;
constexpr int bodyPixelSize = 13;
constexpr int footerPixelSize = 11;
constexpr int headerGap = 6;
constexpr int footerGap = 6;
// Ink at 6 % opacity on hover, doubled to 12 % while pressed.
constexpr double hoverAlpha = 0.06;
// Icon and title drawn at 45 % opacity while disabled.
constexpr double disabledOpacity = 0.45;
// A button of its title alone, at the end of a row.
constexpr int compactPadding = 8;
constexpr int compactHeight = 28;

// Sizes are given in pixels, not points.
QFont pixelFont(int size, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// QLabel draws its text in the WindowText role, so that role is set in the label's own palette.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

FormCard::FormCard(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    Palette::follow(this, [this] { update(); });
}

void FormCard::insertRow(QWidget* row, int index) {
    rows_->insertWidget(index, row);
}

void FormCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the border is sharp and lies
    // wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Palette::hairline(), 1));
    p.setBrush(Palette::card());
    p.drawRoundedRect(box, form::cardRadius, form::cardRadius);

    // A hairline under every visible row but the last, starting where the titles start.
    QList<QWidget*> visible;
    // Only shown rows count, so no line is drawn for a hidden row, and none under the last row
    // shown.
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* w = rows_->itemAt(i)->widget(); w && !w->isHidden()) visible.append(w);
    // Straight 1-pixel lines stay sharp without antialiasing.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Palette::hairline(), 1));
    const int left = form::rowPadding + form::iconSize + form::iconGap;
    for (qsizetype i = 0; i + 1 < visible.size(); ++i) {
        // bottom() is the row's last pixel row, so the line lies on its lower edge.
        const int y = visible[i]->geometry().bottom();
        p.drawLine(left, y, width() - 1, y);
    }
}

FormSection::FormSection(const QString& header, QWidget* parent)
    : QWidget(parent), header_(new QLabel(header, this)), card_(new FormCard(this)),
      footer_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_->setTextFormat(Qt::PlainText);
    header_->setFont(pixelFont(headerPixelSize, QFont::DemiBold));
    // The header lines up with the rows' padding, with headerGap under it.
    header_->setContentsMargins(form::rowPadding, 0, form::rowPadding, headerGap);
    layout->addWidget(header_);
    layout->addWidget(card_);
    footer_->setTextFormat(Qt::PlainText);
    footer_->setWordWrap(true);
    footer_->setFont(pixelFont(footerPixelSize));
    footer_->setContentsMargins(form::rowPadding, footerGap, form::rowPadding, 0);
    // The footer takes no room until setFooter gives it text.
    footer_->hide();
    layout->addWidget(footer_);
    Palette::follow(this, [this] {
        setTextColour(header_, Palette::inkSecondary());
        setTextColour(footer_, Palette::inkSecondary());
    });
}

QString FormSection::header() const {
    return header_->text();
}

void FormSection::setFooter(const QString& text) {
    footer_->setText(text);
    // Empty text hides the footer again.
    footer_->setHidden(text.isEmpty());
}

FormLabel::FormLabel(const QString& text, const QString& symbol, QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), text_(new QLabel(text, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(form::iconGap);
    icon_->setFixedSize(form::iconSize, form::iconSize);
    // The icon is decoration; the text names the row.
    hideFromAccessibility(icon_);
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(pixelFont(bodyPixelSize));
    layout->addWidget(icon_);
    layout->addWidget(text_);
    Palette::follow(this, [this, symbol] {
        icon_->setPixmap(symbolIcon(symbol, Palette::accent()).pixmap(form::iconSize));
        setTextColour(text_, Palette::ink());
    });
}

QString FormLabel::text() const {
    return text_->text();
}

FormPathLabel::FormPathLabel(const QString& symbol, QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), text_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(form::iconGap);
    icon_->setFixedSize(form::iconSize, form::iconSize);
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(pixelFont(bodyPixelSize));
    // It takes the room the row leaves and elides to fit, however long the text.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(icon_);
    layout->addWidget(text_, 1);
    // Expanding lets the label take the row's spare width, which the elided text then fills.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Palette::follow(this, [this, symbol] {
        icon_->setPixmap(symbolIcon(symbol, Palette::accent()).pixmap(form::iconSize));
        setTextColour(text_, Palette::ink());
    });
}

void FormPathLabel::setText(const QString& text) {
    full_ = text;
    // The whole text stays reachable as tooltip and accessible name while the shown text may be
    // shortened.
    setToolTip(text);
    text_->setAccessibleName(text);
    elide();
}

QString FormPathLabel::text() const {
    return full_;
}

QString FormPathLabel::shownText() const {
    return text_->text();
}

void FormPathLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every new width elides the whole text again.
    elide();
}

void FormPathLabel::elide() {
    // Middle elision keeps the start and the end of a long path, its root and its last name.
    text_->setText(text_->fontMetrics().elidedText(full_, Qt::ElideMiddle, text_->width()));
}

QWidget* formRow(FormLabel* label, QWidget* control) {
    // Created without a parent; the caller puts it into a card or layout.
    auto* row = new QWidget;
    row->setMinimumHeight(form::rowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(form::rowPadding, 0, form::rowPadding, 0);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(control);
    label->setParent(row);
    control->setParent(row);
    // The control answers for the row: a screen reader names it after the label.
    setAccessibleLabel(control, label->text());
    return row;
}

FormButton::FormButton(const QString& title, const QString& symbol, bool plainTitle,
                       QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), plainTitle_(plainTitle) {
    setText(title);
    setFont(pixelFont(bodyPixelSize));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A button without a symbol is compact and keeps its width; one with a symbol stretches across
    // the row.
    setSizePolicy(symbol.isEmpty() ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  QSizePolicy::Fixed);
    Palette::follow(this, [this] {
        if (!symbol_.isEmpty()) icon_ = symbolIcon(symbol_, Palette::accent());
        update();
    });
}

QSize FormButton::sizeHint() const {
    // A compact button is 8 + text + 8 wide by 28 high: text 60 px wide gives 76×28. With a
    // symbol: padding on both sides, icon and gap before the text, at the row height.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    if (symbol_.isEmpty()) return QSize(2 * compactPadding + textWidth, compactHeight);
    return QSize(2 * form::rowPadding + form::iconSize + form::iconGap + textWidth,
                 form::rowHeight);
}

void FormButton::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press a form button, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FormButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The wash shows on hover or press only while the button is enabled.
    if ((underMouse() || isDown()) && isEnabled()) {
        QColor wash = Palette::ink();
        wash.setAlphaF(isDown() ? 2 * hoverAlpha : hoverAlpha);
        if (symbol_.isEmpty()) { // a compact button: a rounded wash of its own
            p.setPen(Qt::NoPen);
            p.setBrush(wash);
            // Inset one pixel with corners of 5 pixels.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        } else {
            // A row button's wash is square, one pixel in from each edge, so it stays inside the
            // card's row.
            p.fillRect(rect().adjusted(1, 1, -1, -1), wash);
        }
    }
    // The accent ring at 60 % is inset two pixels so its 1.5-pixel pen isn't clipped at the edges.
    if (hasFocus()) {
        QColor ring = Palette::accent();
        ring.setAlphaF(0.6);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 5, 5);
    }
    // Set after the wash and ring, so only the icon and title are dimmed.
    if (!isEnabled()) p.setOpacity(disabledOpacity);
    // Compact buttons pad their title 8 pixels on each side; with a symbol, the title starts after
    // the padding, icon and gap, and row padding is kept on the right.
    int left = compactPadding;
    int right = compactPadding;
    if (!symbol_.isEmpty()) {
        const QRect iconBox(form::rowPadding, (height() - form::iconSize) / 2, form::iconSize,
                            form::iconSize);
        icon_.paint(&p, iconBox);
        // right() is the icon's last pixel column, so +1 gives the first one past it.
        left = iconBox.right() + 1 + form::iconGap;
        right = form::rowPadding;
    }
    p.setPen(plainTitle_ ? Palette::ink() : Palette::accent());
    p.setFont(font());
    const QRect textBox(left, 0, width() - left - right, height());
    // A title too long for the box is shortened in the middle.
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideMiddle, textBox.width()));
}

} // namespace quillet
