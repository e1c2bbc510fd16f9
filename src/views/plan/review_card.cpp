/*
 * Builds one review card and turns its buttons and swipes into the two decisions. The Keep button
 * and a swipe past the threshold to the right both call onKeep with the picker's current priority.
 * Let go and a left swipe both call onLetGo. A shorter swipe springs back, or comes to rest at
 * once when the card cannot be seen. SwipeSpring reports each drag position through moved; the
 * card stores it and passes it on as dragMoved, and the hint's text, colour and opacity are all
 * read from that stored drag.
 */
#include "views/plan/review_card.h"
#include "look/focus_ring.h"
#include "look/painting.h"
#include "look/palette.h"
#include "look/text_style.h"
#include "model/calendar.h"
#include "presentation/locale_text.h"
#include "views/plan/priority_picker.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace quillet {

namespace {
constexpr qreal cornerRadius = ReviewCard::cornerRadius;

// Plain text keeps a title with markup-like characters from being shown as rich text.
QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color); // every colour group: a card below the top one
    p.setColor(QPalette::Text, color);       // is disabled but must look the same
    widget->setPalette(p);
}
} // namespace

SwipeOutcome swipeOutcome(qreal width) {
    switch (swipeEnd(width)) {
    case SwipeEnd::right:
        return SwipeOutcome::keep;
    case SwipeEnd::left:
        return SwipeOutcome::letGo;
    case SwipeEnd::springBack:
        break;
    }
    return SwipeOutcome::springBack;
}

QString ReviewCard::origin(const TodoTask& task) {
    const auto day = task.day();
    // A task with no day gets the fixed text. Otherwise "From last " is followed by the weekday of
    // its day in local time.
    if (!day) return QStringLiteral("Never got planned");
    return QStringLiteral("From last ") + dateText(localDate(*day), DateParts::weekday);
}

ReviewCard::ReviewCard(TaskPtr task, int depth, const QString& position,
                       std::function<void(int)> onKeep, std::function<void()> onLetGo, int priority,
                       QWidget* parent)
    : QWidget(parent), task_(std::move(task)), depth_(depth), onKeep_(std::move(onKeep)),
      onLetGo_(std::move(onLetGo)), origin_(plainLabel(this)), position_(plainLabel(this)),
      title_(plainLabel(this)), picker_(new PriorityPicker(priority, this)),
      letGo_(new QPushButton(QStringLiteral("Let go"), this)),
      keep_(new QPushButton(QStringLiteral("Keep for this week"), this)),
      swipe_(new SwipeSpring(this)) {
    // Only the rounded card is drawn; its corners stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    QFont caption = textFont(TextStyle::caption, QFont::DemiBold);
    caption.setCapitalization(QFont::AllUppercase);
    origin_->setFont(caption);
    origin_->setText(origin(*task_));
    position_->setFont(caption);
    position_->setText(position);
    title_->setFont(textFont(TextStyle::title2, QFont::Bold));
    title_->setWordWrap(true);
    title_->setText(task_->title());
    // A Minimum vertical policy lets the wrapped title grow taller than its hint but never shrink
    // below it.
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    const QFont buttonFont = textFont(TextStyle::body, QFont::Medium);
    // With auto-default off, neither button becomes the default button that Return would press.
    for (QPushButton* button : {letGo_, keep_}) {
        button->setFont(buttonFont);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(30);
        button->setAutoDefault(false);
    }

    auto* captionLine = new QHBoxLayout;
    captionLine->setContentsMargins(0, 0, 0, 0);
    captionLine->addWidget(origin_);
    captionLine->addStretch(1);
    captionLine->addWidget(position_);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addWidget(letGo_);
    actions->addStretch(1);
    actions->addWidget(keep_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addLayout(captionLine);
    column->addWidget(title_);
    column->addWidget(picker_);
    column->addLayout(actions);

    connect(letGo_, &QPushButton::clicked, this, [this] {
        if (onLetGo_) onLetGo_();
    });
    connect(keep_, &QPushButton::clicked, this, [this] {
        // The decision carries the picker's priority at click time, so a slider change made just
        // before the click counts.
        if (onKeep_) onKeep_(this->priority());
    });
    connect(swipe_, &SwipeSpring::moved, this, [this](const QPointF& drag) {
        // The drag is stored before dragMoved is emitted, so the stack's handler reads the new
        // value through drag() and the hint getters.
        drag_ = drag;
        emit dragMoved();
    });
    Palette::follow(this, [this] { applyLook(); });
}

void ReviewCard::applyLook() {
    setTextColor(origin_, Palette::inkSecondary());
    setTextColor(position_, Palette::inkSecondary());
    setTextColor(title_, Palette::ink());
    // The palette's colours go into the style sheets by name. The pressed background reuses the
    // hairline colour (%3).
    letGo_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px "
                                         "solid %3; border-radius: 15px; padding: 0 16px; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:focus { border: 2px solid %4; }")
                              .arg(Palette::fill().name(), Palette::ink().name(),
                                   Palette::hairline().name(), Palette::accent().name()));
    keep_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: "
                                        "none; border-radius: 15px; padding: 0 16px; }"
                                        "QPushButton:pressed { background: %2; }"
                                        "QPushButton:focus { border: 2px solid %3; }")
                             .arg(Palette::accent().name(), Palette::accent().darker(115).name(),
                                  focusOnAccent().name(QColor::HexArgb)));
    // The repaint lets the card's fill and hairline pick up the new palette.
    update();
}

QString ReviewCard::position() const {
    return position_->text();
}
void ReviewCard::setPosition(const QString& position) {
    position_->setText(position);
}
int ReviewCard::priority() const {
    return picker_->priority();
}
QString ReviewCard::originText() const {
    return origin_->text();
}
QString ReviewCard::titleText() const {
    return title_->text();
}

QString ReviewCard::hintText() const {
    // A drag of exactly zero counts as left, but at zero the hint's opacity is also zero, so it is
    // not seen.
    return drag_.x() > 0 ? QStringLiteral("Keep") : QStringLiteral("Let go");
}

qreal ReviewCard::hintOpacity() const {
    // For example, a drag of -0.5 × swipeThreshold gives 0.5, and anything at or beyond the
    // threshold in either direction gives 1.
    return std::min(std::abs(drag_.x()) / swipeThreshold, 1.0);
}

QColor ReviewCard::hintColor() const {
    return drag_.x() > 0 ? Palette::accent() : Palette::inkSecondary();
}

void ReviewCard::dragChanged(const QPointF& translation) {
    swipe_->follow(translation);
}

void ReviewCard::dragEnded(const QPointF& translation) {
    // The release point goes to the spring as a final drag position before the outcome is chosen.
    swipe_->follow(translation);
    // Only the horizontal part of the translation decides; a vertical drag alone always springs
    // back.
    switch (swipeOutcome(translation.x())) {
    case SwipeOutcome::keep:
        // The card leaves from where it was released.
        if (onKeep_) onKeep_(priority());
        return;
    case SwipeOutcome::letGo:
        if (onLetGo_) onLetGo_();
        return;
    case SwipeOutcome::springBack:
        // Nothing springs off screen: there the card rests at once.
        if (isVisible() && !window()->isMinimized())
            swipe_->springBack();
        else
            swipe_->rest();
        return;
    }
}

void ReviewCard::hideEvent(QHideEvent*) {
    // Hidden, or its window minimised, mid-way: the card rests where the spring would end.
    swipe_->rest();
}

void ReviewCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The fill and the inside stroke use the same rounded rectangle, so the hairline follows the
    // card's edge. Nothing is drawn outside the corners, and the translucent background leaves
    // them clear.
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    p.fillPath(shape, Palette::card());
    strokeInside(p, QRectF(rect()), cornerRadius, Palette::hairline());
}

} // namespace quillet
