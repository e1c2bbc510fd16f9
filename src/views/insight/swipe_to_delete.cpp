#include "views/insight/swipe_to_delete.h"
#include "look/command_menu.h"
#include "look/swipe.h"
#include "look/text_style.h"
#include "views/insight/daily_glyphs.h"
#include "views/insight/row_list.h"
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

namespace quillet {

namespace {

constexpr qreal revealRadius = 7;
constexpr int revealPadding = 14;
constexpr int glyphGap = 6;
// Pixels a wheel notch (120 eighths of a degree) moves the row, where the wheel gives no pixels.
constexpr qreal pixelsPerNotch = 40;

// The destructive command uncovered behind a swiped row: "Delete" with its trash symbol,
// right-aligned on the destructive colour.
class Reveal : public QWidget {
public:
    explicit Reveal(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), revealRadius, revealRadius);
        p.fillPath(shape, destructiveColor());
        const QFont font = textFont(TextStyle::body, QFont::DemiBold);
        const QString text = QStringLiteral("Delete");
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        const int needed = revealPadding * 2 + buttonGlyphSize + glyphGap + textWidth;
        if (width() < needed) return; // it shows once it fits
        const int right = width() - revealPadding;
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(right - textWidth, 0, textWidth, height()), Qt::AlignCenter, text);
        const QRectF glyph(right - textWidth - glyphGap - buttonGlyphSize,
                           (height() - buttonGlyphSize) / 2.0, buttonGlyphSize, buttonGlyphSize);
        drawDailyGlyph(p, DailyGlyph::trash, glyph, Qt::white);
    }
};

} // namespace

SwipeToDelete::SwipeToDelete(RowList* list, std::function<void(const QUuid&)> onDelete)
    : QObject(list), list_(list), onDelete_(std::move(onDelete)), spring_(new SwipeSpring(this)),
      reveal_(new Reveal(list)), wheelPause_(new QTimer(this)) {
    wheelPause_->setSingleShot(true);
    wheelPause_->setInterval(wheelPauseMs);
    connect(wheelPause_, &QTimer::timeout, this, &SwipeToDelete::release);
    connect(spring_, &SwipeSpring::moved, this, [this] {
        place();
        if (spring_->translation().isNull() && !swiping_ && !wheelPause_->isActive()) clear();
    });
    list_->installEventFilter(this);
}

QWidget* SwipeToDelete::reveal() const {
    return reveal_;
}

qreal SwipeToDelete::translation() const {
    return spring_->translation().x();
}

void SwipeToDelete::start(int row) {
    if (!id_.isNull() && id_ != list_->id(row)) {
        spring_->rest();
        clear();
    }
    id_ = list_->id(row);
    base_ = translation(); // a row still springing back is taken from where it is
}

void SwipeToDelete::follow(qreal width) {
    const int at = list_->indexOf(id_);
    if (at < 0) return;
    // Only to the left, and never past the row's own width.
    const qreal rowWidth = list_->rowRect(at).width();
    spring_->follow(QPointF(std::clamp(width, -rowWidth, 0.0), 0));
}

void SwipeToDelete::release() {
    wheelPause_->stop();
    swiping_ = false;
    wheelWidth_ = 0;
    if (id_.isNull()) return;
    if (swipeEnd(translation()) == SwipeEnd::left) {
        const QUuid id = id_;
        if (onDelete_) onDelete_(id); // the row goes when the list is handed its rows again
        // Should it stay (nothing was deleted), it springs back once the change has come round.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (id_ == id && !swiping_ && !wheelPause_->isActive()) rowsChanged();
            },
            Qt::QueuedConnection);
        return;
    }
    spring_->springBack();
}

void SwipeToDelete::place() {
    const int at = list_->indexOf(id_);
    if (at < 0) return;
    QWidget* row = list_->rowWidget(at);
    const int dx = qRound(translation());
    // The reveal first: showing a child lays its parent out again, which puts the row back.
    if (dx < 0) {
        reveal_->setGeometry(row->width() + dx, row->y(), -dx, row->height());
        reveal_->raise();
        reveal_->show();
    } else {
        reveal_->hide();
    }
    row->move(dx, row->y());
}

void SwipeToDelete::clear() {
    const int at = list_->indexOf(id_);
    if (at >= 0) list_->rowWidget(at)->move(0, list_->rowWidget(at)->y());
    reveal_->hide();
    id_ = QUuid();
}

void SwipeToDelete::rowsChanged() {
    if (id_.isNull()) return;
    if (list_->indexOf(id_) < 0) {
        // Deleted (or gone elsewhere) while swiped: nothing is left to spring back.
        spring_->rest();
        swiping_ = false;
        wheelPause_->stop();
        reveal_->hide();
        id_ = QUuid();
        pressRow_ = -1;
        return;
    }
    if (!swiping_ && !wheelPause_->isActive()) spring_->springBack();
    place();
}

bool SwipeToDelete::mouse(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressRow_ = event->button() == Qt::LeftButton ? list_->rowAt(pos) : -1;
        pressPos_ = pos;
        decided_ = swiping_ = false;
        return false; // the list selects the row
    case QEvent::MouseMove: {
        if (pressRow_ < 0 || !(event->buttons() & Qt::LeftButton)) return false;
        const QPoint moved = pos - pressPos_;
        if (!decided_ && moved.manhattanLength() >= QApplication::startDragDistance()) {
            // Sideways to the left swipes; anything else is the list's own drag.
            decided_ = true;
            swiping_ = moved.x() < 0 && std::abs(moved.x()) > std::abs(moved.y());
            if (swiping_ && pressRow_ < list_->count()) start(pressRow_);
            swiping_ = swiping_ && !id_.isNull();
        }
        if (!swiping_) return false;
        follow(base_ + moved.x());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool wasSwiping = swiping_;
        pressRow_ = -1;
        if (!wasSwiping || event->button() != Qt::LeftButton) return false;
        follow(base_ + pos.x() - pressPos_.x());
        release();
        return true;
    }
    default:
        return false;
    }
}

bool SwipeToDelete::wheel(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const qreal dx = !pixels.isNull() ? pixels.x() : angle.x() * pixelsPerNotch / 120.0;
    const qreal dy = !pixels.isNull() ? pixels.y() : angle.y() * pixelsPerNotch / 120.0;
    const bool sideways = std::abs(dx) > std::abs(dy);
    if (!swiping_ && !wheelPause_->isActive() && !sideways) return false; // scrolls the list
    if (!wheelPause_->isActive() && !swiping_) {
        const int row = list_->rowAt(event->position().toPoint());
        if (row < 0) return sideways;
        start(row);
        wheelWidth_ = translation();
    }
    // The row follows the content's way: a swipe that would scroll to the right moves it left.
    wheelWidth_ += dx;
    follow(wheelWidth_);
    if (event->phase() == Qt::ScrollEnd)
        release();
    else
        wheelPause_->start(); // without an end phase, a pause ends the swipe
    return true;
}

bool SwipeToDelete::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return mouse(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent*>(event));
    case QEvent::Hide:
        // Nothing springs off screen (hidden, or the window minimised): the row rests in place.
        if (!id_.isNull()) {
            wheelPause_->stop();
            swiping_ = false;
            spring_->rest();
            clear();
        }
        return false;
    case QEvent::LayoutRequest:
    case QEvent::Resize:
        // The layout has just put the rows back in their places (it sees events first).
        if (!id_.isNull()) place();
        return false;
    default:
        return false;
    }
}

} // namespace quillet
