#include "views/plan/card_flights.h"
#include "look/accessible_hiding.h"
#include "look/smooth_spring.h"
#include "views/plan/day_column.h"
#include "views/plan/task_card.h"
#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>
#include <algorithm>

namespace quillet {

namespace {
// Closer than this, a card has not moved.
constexpr qreal stillWithin = 0.5;

QRectF between(const QRectF& from, const QRectF& to, qreal t) {
    return {from.topLeft() + (to.topLeft() - from.topLeft()) * t,
            from.size() + (to.size() - from.size()) * t};
}

bool moved(const QRectF& from, const QRectF& to) {
    const QPointF d = to.topLeft() - from.topLeft();
    return qAbs(d.x()) > stillWithin || qAbs(d.y()) > stillWithin;
}

// The card as drawn, on nothing (its corners and the room below it stay clear).
QPixmap pictureOf(TaskCard* card) {
    const qreal ratio = card->devicePixelRatioF();
    QPixmap picture(card->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    card->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void setWaiting(TaskCard* card, bool waiting) {
    if (waiting) {
        QSizePolicy policy = card->sizePolicy();
        policy.setRetainSizeWhenHidden(true); // its room stays while it waits
        card->setSizePolicy(policy);
    }
    card->setVisible(!waiting);
    // Its shadow reaches past it, drawn by the list under it: that is drawn again as well.
    if (QWidget* list = card->parentWidget()) list->update(card->shadowRect());
}
} // namespace

CardFlights::CardFlights(QWidget* board)
    : QWidget(board), board_(board), animation_(new QVariantAnimation(this)) {
    // It stays over the board, drawing nothing at rest: showing and hiding it would have the
    // whole board drawn again for each change.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(smoothSpringDuration);
    animation_->setEasingCurve(smoothSpringCurve());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this] {
        if (!onScreen()) {
            finish();
            return;
        }
        redrawPictures();
    });
    connect(animation_, &QVariantAnimation::finished, this, &CardFlights::finish);
}

CardFlights::~CardFlights() = default;

bool CardFlights::onScreen() const {
    return board_->isVisible() && !window()->isMinimized();
}

QRectF CardFlights::rectOf(const Flight& flight) const {
    const qreal t = animation_->state() == QAbstractAnimation::Running
                        ? animation_->currentValue().toReal()
                        : 0.0;
    return between(flight.from, flight.to, t);
}

std::optional<QRectF> CardFlights::drawnAt(const TodoTask* task) const {
    for (const Flight& flight : flights_)
        if (flight.card && flight.card->task().get() == task) return rectOf(flight);
    return std::nullopt;
}

std::optional<QRectF> CardFlights::placeOf(TaskCard* card) const {
    QScrollArea* scroll = nullptr;
    for (QWidget* up = card->parentWidget(); up && up != board_ && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    if (scroll) {
        const QRect inView(card->mapTo(scroll->viewport(), QPoint()), card->size());
        if (!inView.intersects(scroll->viewport()->rect())) return std::nullopt;
    }
    return QRectF(QRect(card->mapTo(board_, QPoint()), card->size()));
}

void CardFlights::remember(const std::vector<DayColumn*>& columns) {
    if (!onScreen()) return;
    for (DayColumn* column : columns)
        for (TaskCard* card : column->cards()) {
            const TodoTask* task = card->task().get();
            if (const auto drawn = drawnAt(task)) {
                remembered_[task] = *drawn;
            } else if (!card->isHidden()) {
                if (const auto place = placeOf(card)) remembered_[task] = *place;
            }
        }
    // The flights to these cards end here; the cards of the columns that replace them take
    // over from where the pictures are.
    std::erase_if(flights_, [&](const Flight& flight) {
        return !flight.card || std::any_of(columns.begin(), columns.end(), [&](DayColumn* column) {
            return column->isAncestorOf(flight.card);
        });
    });
}

void CardFlights::fly(const std::vector<DayColumn*>& columns,
                      const std::unordered_set<const TodoTask*>& stay) {
    const auto remembered = std::move(remembered_);
    remembered_.clear();
    if (!onScreen()) {
        finish();
        return;
    }
    // Flights under way go on from where their pictures are.
    std::vector<Flight> flights;
    for (Flight& flight : flights_) {
        if (!flight.card) continue;
        flight.from = rectOf(flight);
        flights.push_back(std::move(flight));
    }
    flights_.clear();
    for (DayColumn* column : columns)
        for (TaskCard* card : column->cards()) {
            const TodoTask* task = card->task().get();
            const auto before = remembered.find(task);
            if (before == remembered.end() || stay.count(task)) continue;
            const auto place = placeOf(card);
            if (!place || !moved(before->second, *place)) continue;
            flights.push_back({card, pictureOf(card), before->second, *place});
            setWaiting(card, true);
        }
    flights_ = std::move(flights);
    if (flights_.empty()) {
        finish();
        return;
    }
    setGeometry(board_->rect());
    window()->installEventFilter(this);
    animation_->stop();
    animation_->start();
    redrawPictures();
}

void CardFlights::redrawPictures() {
    // Only where the pictures were drawn and where they go now.
    QRegion now;
    for (const Flight& flight : flights_)
        now += rectOf(flight).toAlignedRect().adjusted(-1, -1, 1, 1);
    update(drawn_ + now);
    drawn_ = now;
}

void CardFlights::finish() {
    animation_->stop();
    for (const Flight& flight : flights_)
        if (flight.card) setWaiting(flight.card, false);
    flights_.clear();
    remembered_.clear();
    update(drawn_); // no picture left
    drawn_ = QRegion();
}

void CardFlights::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Flight& flight : flights_)
        p.drawPixmap(rectOf(flight), flight.picture, QRectF(flight.picture.rect()));
}

void CardFlights::hideEvent(QHideEvent* event) {
    // Nothing flies off screen: every card is at once in its place.
    if (isFlying()) finish();
    QWidget::hideEvent(event);
}

bool CardFlights::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::WindowStateChange &&
        window()->isMinimized() && isFlying())
        finish();
    return false;
}

} // namespace quillet
