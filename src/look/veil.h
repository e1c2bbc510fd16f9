#pragma once
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace quillet {

// A cover over a widget that has just appeared, through which it fades in from a background
// colour while it grows from a little smaller than its size about its centre. The cover is a
// sibling stacked right above the widget: each frame it fills the background and draws the live
// widget into itself, scaled, under the colour that is left of the fade. So whatever the widget
// draws meanwhile (its own animations, hover) shows at once, no frame waits for an offscreen
// copy, and the widget itself draws straight to the window again once the cover has gone. The
// cover takes no input and follows the widget's geometry; it goes when the fade ends, when the
// widget hides or goes, and when the window is hidden or minimised (nothing animates then).
class Veil : public QWidget {
    Q_OBJECT
public:
    // Use unveil().
    Veil(QWidget* over, const QColor& color, qreal fromScale, qreal from, int ms, QPixmap* frame);

    // How far the fade has come: 0 shows only the colour, 1 only the widget.
    qreal progress() const { return progress_; }
    // The scale the widget is drawn at now, fromScale … 1.
    qreal scale() const;
    QVariantAnimation* animation() const { return animation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setProgress(qreal progress);
    void finish();

    QPointer<QWidget> over_;
    QColor color_;
    qreal fromScale_;
    qreal progress_;
    QVariantAnimation* animation_;
    QPixmap ownFrame_;
    QPixmap* frame_; // what the widget is drawn into each frame
};

// Brings `widget`, just shown in its parent, in over `ms` milliseconds: a fade from `color` (as
// fading the widget itself would look over a background of that colour) while it grows from
// `fromScale` of its size to its own. `from` starts the fade part of the way already (a widget
// that replaces one still fading in carries on from where the screen is). Returns the cover,
// which deletes itself; null when nothing animates (the window is hidden or minimised, or the
// widget has no parent). `frame`, when given, is the picture each frame draws the widget into,
// kept by the caller from one cover to the next (making one of a window's size anew costs as
// much as a frame); it must outlive the cover.
Veil* unveil(QWidget* widget, const QColor& color, int ms, qreal fromScale = 1, qreal from = 0,
             QPixmap* frame = nullptr);

} // namespace quillet
