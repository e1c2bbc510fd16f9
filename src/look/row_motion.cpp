#include "look/row_motion.h"
#include "look/smooth_spring.h"
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

namespace quillet {

namespace {

// A picture of a row that has left, fading where the row was drawn.
class LeavingPicture : public QWidget {
public:
    LeavingPicture(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    void setOpacity(qreal opacity) {
        opacity_ = opacity;
        update();
    }
    qreal opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacity_);
        p.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    qreal opacity_ = 1;
};

// The height the container's layout asks for at its width.
int naturalHeight(const QWidget* widget) {
    return widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                                       : widget->sizeHint().height();
}

QPoint lerp(const QPoint& from, qreal remaining) {
    return QPoint(qRound(from.x() * remaining), qRound(from.y() * remaining));
}

} // namespace

RowMotion::RowMotion(QWidget* container)
    : QObject(container), container_(container), animation_(new QVariantAnimation(this)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(smoothSpringDuration);
    animation_->setEasingCurve(smoothSpringCurve());
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& eased) { step(eased.toReal()); });
    connect(animation_, &QVariantAnimation::finished, this, &RowMotion::finish);
    container_->installEventFilter(this);
}

RowMotion::~RowMotion() = default;

bool RowMotion::onScreen() const {
    return container_->isVisible() && !container_->window()->isMinimized();
}

bool RowMotion::isRunning() const {
    return animation_->state() == QAbstractAnimation::Running;
}

qreal RowMotion::opacityOf(const QWidget* widget) const {
    for (const Mover& m : movers_)
        if (m.widget == widget && m.fade && widget->graphicsEffect() == m.fade)
            return m.fade->opacity();
    return 1;
}

QPoint RowMotion::offset(const QWidget* widget) const {
    for (const Mover& m : movers_)
        if (m.widget == widget) return widget->pos() - m.target;
    return {};
}

void RowMotion::remember(const std::vector<QWidget*>& widgets) {
    remembered_.clear();
    rememberedHeight_ = container_->height();
    for (QWidget* w : widgets)
        if (w && w->isVisible()) remembered_.push_back({w, w->pos(), opacityOf(w)});
}

void RowMotion::leave(QWidget* widget) {
    if (!widget || !onScreen() || !widget->isVisible()) return;
    const qreal opacity = opacityOf(widget);
    if (opacity < 1) widget->setGraphicsEffect(nullptr); // its picture fades from there
    auto* picture = new LeavingPicture(widget->grab(), container_);
    picture->setGeometry(widget->geometry());
    picture->setOpacity(opacity);
    picture->lower(); // rows gliding into its place pass over it
    picture->show();
    ghosts_.push_back({picture, opacity});
}

void RowMotion::play(const std::vector<QWidget*>& widgets, bool fadeArrivals) {
    const std::vector<Remembered> remembered = std::exchange(remembered_, {});
    const int rememberedHeight = std::exchange(rememberedHeight_, -1);
    if (!onScreen()) {
        finish();
        return;
    }
    // Rows that left since the last change lose what the motion gave them.
    std::vector<Mover> before = std::exchange(movers_, {});
    for (Mover& m : before) {
        const bool stays = std::find(widgets.begin(), widgets.end(), m.widget) != widgets.end();
        if (!stays && m.widget && m.fade && m.widget->graphicsEffect() == m.fade)
            m.widget->setGraphicsEffect(nullptr);
    }
    for (QWidget* w : widgets) {
        if (!w) continue;
        Mover m{w, {}, w->pos(), w->pos(), 1, nullptr};
        for (const Mover& old : before) {
            if (old.widget != w) continue;
            // Where the layout left it as it was, its place is the one it had.
            if (w->pos() == old.drawnAt) m.target = old.target;
            if (old.fade && w->graphicsEffect() == old.fade) m.fade = old.fade;
        }
        const auto found = std::find_if(remembered.begin(), remembered.end(),
                                        [w](const Remembered& r) { return r.widget == w; });
        if (found != remembered.end()) {
            m.from = found->drawnAt - m.target;
            m.fromOpacity = found->opacity;
        } else if (fadeArrivals && (m.fade || !w->graphicsEffect())) {
            m.fromOpacity = 0;
        }
        if (m.fromOpacity < 1 && !m.fade) {
            m.fade = new QGraphicsOpacityEffect(w);
            m.fade->setOpacity(m.fromOpacity);
            w->setGraphicsEffect(m.fade);
        }
        if (m.fromOpacity >= 1 && m.fade) {
            w->setGraphicsEffect(nullptr);
            m.fade = nullptr;
        }
        if (!m.from.isNull() || m.fade) movers_.push_back(m);
    }
    for (Ghost& g : ghosts_)
        if (g.picture) g.fromOpacity = static_cast<LeavingPicture*>(g.picture.data())->opacity();
    if (followsHeight_ && rememberedHeight >= 0) {
        const int from = rememberedHeight;
        if (!holdingHeight_) ownMinimumHeight_ = container_->minimumHeight();
        releaseHeight();
        heightTo_ = naturalHeight(container_);
        heightFrom_ = from;
        holdingHeight_ = from > heightTo_;
    }
    if (movers_.empty() && ghosts_.empty() && !holdingHeight_) {
        animation_->stop();
        return;
    }
    // The row that travels farthest is drawn over those it passes.
    std::vector<Mover*> byDistance;
    for (Mover& m : movers_)
        if (!m.from.isNull()) byDistance.push_back(&m);
    std::stable_sort(byDistance.begin(), byDistance.end(), [](const Mover* a, const Mover* b) {
        return a->from.manhattanLength() < b->from.manhattanLength();
    });
    for (Mover* m : byDistance)
        m->widget->raise();
    restart();
}

void RowMotion::restart() {
    animation_->stop();
    animation_->start();
    // The first frame draws the motion a frame in, not where everything is drawn already: that
    // frame would show nothing of the change.
    animation_->setCurrentTime(firstFrameMs);
}

void RowMotion::step(qreal eased) {
    const QScopedValueRollback<bool> guard(stepping_, true);
    const qreal remaining = 1 - eased;
    for (Mover& m : movers_) {
        if (!m.widget) continue;
        // The layout placed the row anew meanwhile (the list was resized): that is its place.
        if (m.widget->pos() != m.drawnAt) m.target = m.widget->pos();
        m.drawnAt = m.target + lerp(m.from, remaining);
        m.widget->move(m.drawnAt);
        if (m.fade) m.fade->setOpacity(1 - (1 - m.fromOpacity) * remaining);
    }
    for (Ghost& g : ghosts_)
        if (g.picture)
            static_cast<LeavingPicture*>(g.picture.data())->setOpacity(g.fromOpacity * remaining);
    if (holdingHeight_)
        container_->setMinimumHeight(
            std::max(ownMinimumHeight_, heightTo_ + qRound((heightFrom_ - heightTo_) * remaining)));
}

void RowMotion::releaseHeight() {
    if (holdingHeight_) container_->setMinimumHeight(ownMinimumHeight_);
    holdingHeight_ = false;
}

void RowMotion::finish() {
    animation_->stop();
    for (Mover& m : movers_) {
        if (!m.widget) continue;
        if (m.widget->pos() == m.drawnAt) m.widget->move(m.target);
        // Drawing without the effect again is cheaper and keeps text crisp.
        if (m.fade && m.widget->graphicsEffect() == m.fade) m.widget->setGraphicsEffect(nullptr);
    }
    movers_.clear();
    for (Ghost& g : ghosts_)
        delete g.picture.data();
    ghosts_.clear();
    releaseHeight();
}

bool RowMotion::eventFilter(QObject* watched, QEvent* event) {
    if (watched != container_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Hide:
        // Nothing moves off screen (hidden, or its window minimised): the rows stand in place.
        finish();
        break;
    case QEvent::LayoutRequest:
    case QEvent::Resize:
        // The layout has just put the rows in their places (it sees events first): they are
        // drawn where the motion has them until the next frame.
        if (isRunning() && !stepping_) step(animation_->currentValue().toReal());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillet
