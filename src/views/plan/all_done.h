#pragma once
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace quillet {

// The celebration card over the Today page when the day's last open task goes: a checkmark,
// "All done" and, from a run of 2 days, the streak. While up it covers the whole page and takes
// every click; a click, or the end of its 2.4-second wait, runs `onDone`.
class AllDone : public QWidget {
    Q_OBJECT
public:
    static constexpr int autoDismissMs = 2400;

    AllDone(qint64 streak, std::function<void()> onDone, QWidget* parent = nullptr);

    qint64 streak() const { return streak_; }
    // "n-day streak" from a run of 2, else empty (the line is not shown).
    static QString streakText(qint64 streak);
    // The card's rectangle in this widget, at full scale.
    QRect cardRect() const;
    qreal cardScale() const { return scale_; }
    bool isLeaving() const { return leaving_; }

    // Fades the card out and deletes it; it takes no more clicks meanwhile.
    void leave();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(class QMouseEvent* event) override;
    void showEvent(class QShowEvent* event) override;

private:
    void appear();
    void finish();
    QSize cardSize() const;
    QFont titleFont() const;
    QFont streakFont() const;
    void paintSymbol(class QPainter& p, const QPointF& centre) const;

    qint64 streak_;
    std::function<void()> onDone_;
    bool appeared_ = false;
    bool leaving_ = false;
    qreal scale_ = 0.92;
    qreal opacity_ = 0;
    qreal bounce_ = 1;
};

} // namespace quillet
