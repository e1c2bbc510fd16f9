#pragma once
#include <QAbstractButton>
#include <functional>

class QVariantAnimation;

namespace quillet {

// The round check button of a task or daily row: an open ring, or a filled accent circle with a
// white checkmark when done. While the pointer is over an open circle the ring darkens and a
// faint checkmark previews the check. Only clicks inside the circle count. It changes no record:
// a click runs the owner's action.
class CheckCircle : public QAbstractButton {
    Q_OBJECT
public:
    CheckCircle(bool done, qreal size, std::function<void()> action, QWidget* parent = nullptr);

    bool isDone() const { return done_; }
    qreal diameter() const { return size_; }
    bool isHovering() const { return hovering_; }
    // For owners that keep the button while the state it shows changes; `animated` gives the
    // fill and the checkmark a short reveal (or fade) instead of a cut.
    void setDone(bool done, bool animated = false);
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool insideCircle(const QPointF& pos) const;
    void setHovering(bool hovering);
    void paintCheckmark(class QPainter& p, const QColor& color, qreal drawn) const;

    bool done_;
    qreal size_;
    std::function<void()> action_;
    bool hovering_ = false;
    qreal reveal_ = 1; // 0 … 1: how far the done state's fill and checkmark have come in
    QVariantAnimation* revealAnimation_ = nullptr;
};

} // namespace quillet
