#pragma once
#include "look/soft_shadow.h"
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace quillet {

// Where a sheet's card goes in `area`: `wanted` centred, shrunk to keep a margin from every edge
// when the area is too small, never outside it.
QRect sheetCardRect(const QRect& area, const QSize& wanted);

// One sheet over the window, made by the sheet host: a scrim over everything below, the card
// (shadow and rounded background) centred in it and the sheet on the card. Fades and scales the
// card in when it appears and out when it leaves; while it moves, the card is drawn from a
// picture and the sheet itself, already in place for input, is not drawn.
class SheetLayer : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `sheet`; covers `host`.
    SheetLayer(QWidget* sheet, QSize size, bool closable, QWidget* host);

    QWidget* sheet() const { return sheet_; }
    bool closable() const { return closable_; }
    QRect cardRect() const { return sheetCardRect(rect(), size_); }
    // The sheet's widgets that Tab reaches, in focus order.
    QList<QWidget*> tabChain() const;
    // The widget that takes the focus when the sheet comes up: the sheet's own focus widget
    // when it chose one, else the first one Tab reaches, else none.
    QWidget* firstFocus() const;

    // Comes in: scrim and card fade in, the card grows to full size (at once when not animated).
    void appear(bool animated);
    // Goes: takes no input from now on, fades out and deletes itself with the sheet.
    void leave(bool animated);
    bool isLeaving() const { return leaving_; }
    // Whether the card is moving (drawn from its picture).
    bool isAnimating() const;

    // Where the focus goes back to when this layer leaves.
    QPointer<QWidget> returnFocus;

signals:
    // Escape or a click on the scrim, on a closable sheet.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void animateTo(double progress, int ms);
    void drawCard(QPainter& p, const QRectF& card) const;
    QPixmap cardPicture() const;
    bool pressDefaultButton();

    QPointer<QWidget> sheet_;
    QSize size_;
    bool closable_;
    bool leaving_ = false;
    bool pressedOnScrim_ = false;
    double progress_ = 1; // 0 gone … 1 fully there
    QPixmap picture_;     // the card while it moves
    QVariantAnimation* motion_ = nullptr;
    mutable SoftShadow shadow_;
};

} // namespace quillet
