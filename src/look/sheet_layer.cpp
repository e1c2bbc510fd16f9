/*
 * SheetLayer covers its host with a scrim and centres a card that holds the sheet widget it takes
 * over. appear() and leave() both go through animateTo(), which moves progress_ between 0 and 1 on
 * one QVariantAnimation. paintEvent() uses progress_ for the scrim's darkness and, while picture_
 * holds a snapshot, for the card's opacity and scale. While the card moves, an opacity effect
 * keeps the live sheet from being drawn. A finished appear drops the effect and the snapshot; a
 * finished leave hides the layer and deletes it. The key, mouse and focus overrides keep input
 * inside the layer.
 */
#include "look/sheet_layer.h"
#include "look/painting.h"
#include "look/palette.h"
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <algorithm>

namespace quillet {

namespace {
// The card keeps at least this much room to each edge of the window.
constexpr int cardMargin = 16;
// Used for the card, its shadow and the clip of the card's picture alike, so all three share one
// outline.
constexpr double cardRadius = 14;
// The scrim: black over everything below the sheet, darker in the dark appearance so the card
// still stands out.
constexpr double scrimOpacityLight = 0.25;
constexpr double scrimOpacityDark = 0.5;
// The card's shadow.
constexpr double shadowBlur = 28;
constexpr QPointF shadowOffset(0, 10);
constexpr double shadowOpacityLight = 0.22;
constexpr double shadowOpacityDark = 0.5;
// Coming and going: the card grows from this scale while it fades in, and shrinks back to it.
constexpr double hiddenScale = 0.94;
constexpr int appearMs = 220;
constexpr int leaveMs = 160;

// A widget with a focus proxy is skipped, so the chain holds only widgets that take the focus
// themselves.
bool takesTabFocus(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() &&
           !w->focusProxy();
}
} // namespace

// Example: area 800×600 at the origin, wanted 500×700. The width is min(500, 768) = 500 and the
// height is min(700, 568) = 568, giving the rect (150, 16, 500, 568). An area 32 or fewer points
// wide or tall gives an empty rect, and appear() and leave() then skip the animation.
QRect sheetCardRect(const QRect& area, const QSize& wanted) {
    const int width = std::max(0, std::min(wanted.width(), area.width() - 2 * cardMargin));
    const int height = std::max(0, std::min(wanted.height(), area.height() - 2 * cardMargin));
    return QRect(area.left() + (area.width() - width) / 2,
                 area.top() + (area.height() - height) / 2, width, height);
}

SheetLayer::SheetLayer(QWidget* sheet, QSize size, bool closable, QWidget* host)
    : QWidget(host), sheet_(sheet), size_(size), closable_(closable) {
    setFocusPolicy(Qt::NoFocus);
    // The host draws the card; the sheet's own background would square its corners.
    sheet_->setParent(this);
    sheet_->setAutoFillBackground(false);
    // This must come before the next line, because cardRect() is worked out from this widget's own
    // rect(). Later size changes reach the sheet through resizeEvent().
    setGeometry(host->rect());
    sheet_->setGeometry(cardRect());
    sheet_->show();
}

// Returns an empty list once the sheet has been destroyed, because sheet_ is a QPointer.
QList<QWidget*> SheetLayer::tabChain() const {
    QList<QWidget*> chain;
    if (!sheet_) return chain;
    // The window's focus chain is a ring through every widget; walk it once round.
    for (QWidget* w = sheet_->nextInFocusChain(); w && w != sheet_; w = w->nextInFocusChain())
        if (sheet_->isAncestorOf(w) && takesTabFocus(w)) chain.push_back(w);
    return chain;
}

// The sheet's own focus widget need only be enabled and visible, so a widget that takes focus only
// by click can still be chosen over the Tab chain.
QWidget* SheetLayer::firstFocus() const {
    QWidget* chosen = sheet_ ? sheet_->focusWidget() : nullptr;
    if (chosen && sheet_->isAncestorOf(chosen) && chosen->isEnabled() && chosen->isVisible())
        return chosen;
    const QList<QWidget*> chain = tabChain();
    return chain.isEmpty() ? nullptr : chain.front();
}

// True from animateTo() until its finished handler clears motion_.
bool SheetLayer::isAnimating() const {
    return motion_ != nullptr;
}

void SheetLayer::appear(bool animated) {
    // Without motion nothing is snapshotted, so paintEvent() draws the live sheet on a plain card
    // at once.
    if (!animated || cardRect().isEmpty()) {
        progress_ = 1;
        update();
        return;
    }
    // The snapshot is taken at the current card size, before the opacity effect is set on the
    // sheet.
    picture_ = cardPicture();
    // Live for input at once; only its drawing waits for the card to settle.
    auto* hidden = new QGraphicsOpacityEffect(sheet_);
    hidden->setOpacity(0);
    sheet_->setGraphicsEffect(hidden);
    progress_ = 0;
    animateTo(1, appearMs);
}

void SheetLayer::leave(bool animated) {
    // A second call does nothing, so a leave already under way is never restarted.
    if (leaving_) return;
    leaving_ = true;
    // Set before either branch, so the layer stops taking clicks at once whether it goes now or
    // fades.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!animated || !isVisible() || cardRect().isEmpty()) {
        hide();
        deleteLater();
        return;
    }
    picture_ = cardPicture();
    auto* hidden = new QGraphicsOpacityEffect(sheet_);
    hidden->setOpacity(0);
    sheet_->setGraphicsEffect(hidden);
    // Disabling the sheet keeps keys and clicks from reaching its widgets while it fades.
    sheet_->setEnabled(false);
    // The fade starts from the current progress_, so leaving in the middle of an appear reverses
    // from where the card is drawn.
    animateTo(0, leaveMs);
}

void SheetLayer::animateTo(double progress, int ms) {
    // Stopping the old animation does not emit its finished signal, so a stopped appear never
    // clears the effect of the leave that replaced it.
    if (motion_) motion_->stop();
    delete motion_;
    motion_ = new QVariantAnimation(this);
    motion_->setStartValue(progress_);
    motion_->setEndValue(progress);
    motion_->setDuration(ms);
    motion_->setEasingCurve(QEasingCurve::OutCubic);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
    connect(motion_, &QVariantAnimation::finished, this, [this] {
        // deleteLater rather than delete, because this runs inside the animation's own finished
        // signal.
        motion_->deleteLater();
        motion_ = nullptr;
        if (leaving_) {
            hide();
            deleteLater();
            return;
        }
        // Settled: the live sheet draws itself again.
        picture_ = QPixmap();
        if (sheet_) sheet_->setGraphicsEffect(nullptr);
        update();
    });
    motion_->start();
}

void SheetLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sheet_) sheet_->setGeometry(cardRect());
}

void SheetLayer::drawCard(QPainter& p, const QRectF& card) const {
    const bool dark = Palette::isDark();
    shadow_.draw(p, card, cardRadius, shadowBlur, shadowOffset,
                 dark ? shadowOpacityDark : shadowOpacityLight);
    QPainterPath shape;
    shape.addRoundedRect(card, cardRadius, cardRadius);
    p.fillPath(shape, Palette::background());
}

QPixmap SheetLayer::cardPicture() const {
    const QRect card = cardRect();
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels, and its device-pixel ratio lets the painting below use
    // logical points.
    QPixmap picture(card.size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), QSizeF(card.size())), cardRadius, cardRadius);
    p.fillPath(shape, Palette::background());
    // The clip keeps the sheet's children inside the rounded corners. The background comes from
    // the fill, because render() is given only DrawChildren and not the window background.
    p.setClipPath(shape);
    if (sheet_) sheet_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void SheetLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scrim = Palette::isDark() ? scrimOpacityDark : scrimOpacityLight;
    // Example: in the light appearance at progress 0.5, the scrim is black at 0.25 × 0.5 = 0.125
    // alpha.
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(scrim * progress_)));

    const QRectF card = cardRect();
    if (picture_.isNull()) {
        drawCard(p, card);
        return;
    }
    // The opacity is set after the scrim, so the scrim is not faded a second time.
    p.setOpacity(progress_);
    // Progress 0 gives a scale of 0.94, 0.5 gives 0.97 and 1 gives full size. The shadow is drawn
    // under the same transform, so it scales with the card.
    scaleAbout(p, card.center(), hiddenScale + (1 - hiddenScale) * progress_);
    const bool dark = Palette::isDark();
    shadow_.draw(p, card, cardRadius, shadowBlur, shadowOffset,
                 dark ? shadowOpacityDark : shadowOpacityLight);
    p.drawPixmap(card.topLeft(), picture_);
}

bool SheetLayer::pressDefaultButton() {
    if (!sheet_) return false;
    // A focused button that presses on Return goes first, then the sheet's default button.
    auto* focused = qobject_cast<QPushButton*>(window()->focusWidget());
    if (focused && sheet_->isAncestorOf(focused) && focused->autoDefault()) {
        focused->animateClick();
        return true;
    }
    // findChildren searches every descendant, and the first enabled, visible default button found
    // is the one pressed.
    for (QPushButton* button : sheet_->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isEnabled() && button->isVisible()) {
            button->animateClick();
            return true;
        }
    }
    // false lets keyPressEvent() pass Return on to the widgets below.
    return false;
}

void SheetLayer::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier counts as plain, so the keypad's Enter acts like Return.
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && plain) {
        if (closable_ && !leaving_) emit closeRequested();
        return; // handled: a sheet that can't be closed keeps Escape to itself
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        if (!leaving_ && pressDefaultButton()) return;
    }
    // Every key not handled above goes on to the host.
    event->ignore();
}

void SheetLayer::mousePressEvent(QMouseEvent* event) {
    // Only the pressed position is recorded here; the release decides whether to close.
    pressedOnScrim_ = !cardRect().contains(event->position().toPoint());
    event->accept(); // nothing below the sheet takes the click
}

void SheetLayer::mouseReleaseEvent(QMouseEvent* event) {
    const bool onScrim = !cardRect().contains(event->position().toPoint());
    // The sheet closes only when both the press and the release land on the scrim, so a drag from
    // the card out to the scrim does not close it. std::exchange also clears the flag for the next
    // press.
    if (std::exchange(pressedOnScrim_, false) && onScrim && closable_ && !leaving_)
        emit closeRequested();
    event->accept();
}

void SheetLayer::mouseDoubleClickEvent(QMouseEvent* event) {
    // Accepted, so the event stops at the layer and never reaches the host.
    event->accept();
}

void SheetLayer::wheelEvent(QWheelEvent* event) {
    event->accept();
}

// Example: with a chain of 3 and the focus at index 2, Tab goes to (2 + 1) % 3 = 0, and Shift+Tab
// from index 0 goes to (0 + 2) % 3 = 2. Focus outside the chain goes to its first or last widget.
// Returning true tells Qt the move was handled, even when the chain is empty.
bool SheetLayer::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the sheet's own widgets and never leave it.
    const QList<QWidget*> chain = tabChain();
    if (chain.isEmpty()) return true;
    const qsizetype at = chain.indexOf(window()->focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : chain.size() - 1;
    else
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace quillet
