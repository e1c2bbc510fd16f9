#pragma once
#include <QObject>
#include <QPointF>

class QVariantAnimation;

namespace quillet {

// A horizontal swipe, as the review's cards and the list rows that delete by a swipe take it:
// it starts once the pointer has moved far enough, follows the pointer, and when released past
// the threshold either way it is carried out; at or inside it the swiped thing springs back.
inline constexpr qreal swipeThreshold = 120;
inline constexpr qreal swipeMinimumDistance = 20;

enum class SwipeEnd { right, left, springBack };
// What releasing a swipe `width` points to the right (negative: to the left) does.
SwipeEnd swipeEnd(qreal width);

// The translation of a swiped thing: set while it follows the pointer, and sprung back to rest
// on the smooth spring when a release falls short. A new swipe during the spring takes over
// from where the thing is drawn. No timer runs once it rests.
class SwipeSpring : public QObject {
    Q_OBJECT
public:
    explicit SwipeSpring(QObject* parent = nullptr);

    QPointF translation() const { return translation_; }
    // Follows the pointer (stops a spring back under way).
    void follow(const QPointF& translation);
    // Springs back to rest from where it is.
    void springBack();
    // Rests at once, without motion.
    void rest();
    bool isSpringing() const;
    // The spring back, for tests to set its time.
    QVariantAnimation* animation() const { return animation_; }

signals:
    void moved(const QPointF& translation);

private:
    void set(const QPointF& translation);

    QPointF translation_;
    QVariantAnimation* animation_;
};

} // namespace quillet
