#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <vector>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

namespace quillet {

// Motion for the row widgets a layout places in one container, when the rows change: rows that
// stay glide from where they were drawn to where the layout now puts them, rows that arrive
// fade in, and rows that leave fade out where they were (a picture of them, so the row itself
// goes at once). The list itself changes at once: layout, input and accessibility see only the
// new rows; only the drawing follows, on one smooth spring. A change during the motion starts
// from where everything is drawn then. Nothing moves while the container is not on screen, and
// once the motion ends every row stands where its layout put it, drawn without any effect.
//
// Use: remember() the rows before changing them, leave() each one that goes, lay the new rows
// out (activate the layout), then play() them.
class RowMotion : public QObject {
    Q_OBJECT
public:
    explicit RowMotion(QWidget* container);
    ~RowMotion() override;

    // Notes where these widgets (children of the container) are drawn now.
    void remember(const std::vector<QWidget*>& widgets);
    // A widget that leaves the list, called while it still shows: its picture fades out where
    // it is drawn. The caller hides or deletes the widget itself.
    void leave(QWidget* widget);
    // After the layout has placed `widgets` (shown): each one remembered glides from where it
    // was drawn; the others fade in when `fadeArrivals`.
    void play(const std::vector<QWidget*>& widgets, bool fadeArrivals = true);

    // While rows leave, the container keeps the height it had and shrinks with the motion, so
    // what its parent lays out below it glides up with the rows instead of jumping.
    void setFollowsHeight(bool on) { followsHeight_ = on; }

    bool isRunning() const;
    // Ends the motion at once: every row where its layout put it, no picture left.
    void finish();
    // How far a row is drawn from its place in the layout.
    QPoint offset(const QWidget* widget) const;
    // The animation that drives the motion, for tests to set its time.
    QVariantAnimation* animation() const { return animation_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Mover {
        QPointer<QWidget> widget;
        QPoint from;           // the offset from the layout's place at the start
        QPoint target;         // the layout's place
        QPoint drawnAt;        // where the motion last put it
        qreal fromOpacity = 1; // below 1 while it fades in
        QPointer<QGraphicsOpacityEffect> fade;
    };
    struct Ghost {
        QPointer<QWidget> picture;
        qreal fromOpacity = 1;
    };
    struct Remembered {
        QPointer<QWidget> widget;
        QPoint drawnAt;
        qreal opacity = 1;
    };

    bool onScreen() const;
    void step(qreal eased);
    qreal opacityOf(const QWidget* widget) const;
    void restart();
    void releaseHeight();

    QWidget* container_;
    QVariantAnimation* animation_;
    std::vector<Remembered> remembered_;
    std::vector<Mover> movers_;
    std::vector<Ghost> ghosts_;
    bool followsHeight_ = false;
    bool stepping_ = false;
    int rememberedHeight_ = -1;
    // While the container's height is held: its own minimum, and the heights it goes between.
    bool holdingHeight_ = false;
    int ownMinimumHeight_ = 0;
    int heightFrom_ = 0;
    int heightTo_ = 0;
};

} // namespace quillet
