#include "views/plan/review_view.h"
#include "look/focus_ring.h"
#include "look/painting.h"
#include "look/palette.h"
#include "look/rolling_label.h"
#include "look/smooth_spring.h"
#include "look/soft_shadow.h"
#include "look/text_style.h"
#include "model/calendar.h"
#include "model/planning.h"
#include "model/week_rules.h"
#include "presentation/locale_text.h"
#include "views/plan/priority_picker.h"
#include "views/plan/review_card.h"
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace quillet {

namespace {

constexpr int sideMargin = 20;
constexpr int maxCards = 3;
// Each card's shadow: black at 6 %, blurred over 20 points, 8 points down.
constexpr qreal shadowOpacity = 0.06;
constexpr qreal shadowBlur = 20;
constexpr QPointF shadowOffset(0, 8);
// How far the shadow reaches past the card, with room to spare.
constexpr qreal shadowReach = 2 * shadowBlur;
// A double-click's second press closer than this to its first is part of one gesture on one card.
constexpr quint64 fastDoubleClickMs = 150;

// Holds one card in the stack's scene, under its soft shadow, and turns a mouse drag that
// starts on the card itself (not on one of its buttons or its slider) into the card's swipe.
// The card's pose (depth, swipe, leaving) is only drawn: the pointer finds the card where it
// rests, so a card moving up the stack takes clicks at its place at once. The shadow is drawn
// from an image blurred once per card size, and follows the card's pose and opacity.
class CardProxy : public QGraphicsProxyWidget {
public:
    CardProxy(ReviewCard* card, SoftShadow& shadow) : card_(card), shadow_(shadow) {
        setWidget(card);
    }

    // A card kept or let go is out of the stack at once: while it flies away the pointer passes
    // through it to the card now on top (a disabled item would still swallow the clicks).
    void setLeaving() {
        leaving_ = true;
        tracking_ = dragging_ = false;
        setEnabled(false);
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
    }
    QPainterPath shape() const override {
        return leaving_ ? QPainterPath() : QGraphicsProxyWidget::shape();
    }

    QRectF boundingRect() const override {
        const QRectF drawn = QGraphicsProxyWidget::boundingRect().adjusted(
            -shadowReach, -shadowReach + shadowOffset.y(), shadowReach,
            shadowReach + shadowOffset.y());
        return pose_.mapRect(drawn) | drawn;
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override {
        painter->save();
        painter->setTransform(pose_, true);
        shadow_.draw(*painter, rect(), ReviewCard::cornerRadius, shadowBlur, shadowOffset,
                     shadowOpacity);
        QGraphicsProxyWidget::paint(painter, option, widget);
        painter->restore();
    }

    // How the card is drawn from where it rests.
    const QTransform& pose() const { return pose_; }
    void setPose(const QTransform& pose) {
        if (pose == pose_) return;
        prepareGeometryChange();
        pose_ = pose;
        update();
    }

protected:
    // The second press of a double-click (a quick press after the last) is a press too: it may
    // start a swipe or press a button like any other.
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override { mousePressEvent(event); }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        tracking_ = dragging_ = false;
        if (event->button() == Qt::LeftButton && !onControl(event->pos())) {
            tracking_ = true;
            start_ = event->scenePos();
            event->accept();
            return;
        }
        QGraphicsProxyWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        if (!tracking_) return QGraphicsProxyWidget::mouseMoveEvent(event);
        const QPointF translation = event->scenePos() - start_;
        if (!dragging_ &&
            std::hypot(translation.x(), translation.y()) >= ReviewCard::swipeMinimumDistance)
            dragging_ = true;
        if (dragging_) card_->dragChanged(translation);
        event->accept();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        if (!tracking_) return QGraphicsProxyWidget::mouseReleaseEvent(event);
        tracking_ = false;
        if (dragging_) {
            dragging_ = false;
            card_->dragEnded(event->scenePos() - start_);
        }
        event->accept();
    }

private:
    bool onControl(const QPointF& pos) const {
        for (QWidget* w = card_->childAt(pos.toPoint()); w && w != card_; w = w->parentWidget())
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w)) return true;
        return false;
    }

    ReviewCard* card_;
    SoftShadow& shadow_;
    QTransform pose_;
    QPointF start_;
    bool tracking_ = false;
    bool dragging_ = false;
    bool leaving_ = false;
};

} // namespace

// The stack of up to three cards, the top one in front, each posed by its depth and its swipe.
// Cards are kept by record: a card that stays in the stack keeps its priority; one that leaves
// shrinks and fades away.
class CardStack : public QGraphicsView {
public:
    using MakeCard = std::function<ReviewCard*(const TaskPtr&, int depth)>;

    explicit CardStack(QWidget* parent) : QGraphicsView(parent), scene_(new QGraphicsScene(this)) {
        setScene(scene_);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                       QPainter::TextAntialiasing);
        setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        Palette::follow(this, [this] { setBackgroundBrush(Palette::background()); });
    }
    ~CardStack() override {
        for (auto& entry : entries_)
            stopAnimations(*entry);
        for (auto& entry : leaving_)
            stopAnimations(*entry);
    }

    void showCards(const TaskList& top, const QString& position, const MakeCard& make) {
        // The control of the top card that has the keyboard focus: the card that comes up
        // in its place takes the focus on the same control, so keys go on deciding.
        const ControlOnCard focused = focusedControl();
        // Cards whose task is no longer among the top ones leave.
        for (auto it = entries_.begin(); it != entries_.end();) {
            const bool stays = std::any_of(top.begin(), top.end(), [&](const TaskPtr& t) {
                return t.get() == (*it)->card->task().get();
            });
            if (stays) {
                ++it;
                continue;
            }
            leave(std::move(*it));
            it = entries_.erase(it);
        }
        std::vector<std::unique_ptr<Entry>> next;
        for (size_t i = 0; i < top.size(); ++i) {
            const int depth = int(i);
            auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
                return e && e->card->task().get() == top[i].get();
            });
            std::unique_ptr<Entry> entry;
            if (found != entries_.end()) {
                entry = std::move(*found);
                if (entry->card->depth() != depth) moveToDepth(*entry, depth);
            } else {
                entry = enter(make(top[i], depth), depth);
            }
            entry->card->setPosition(position);
            entry->proxy->setZValue(maxCards - depth);
            // Only the top card takes clicks and swipes.
            entry->proxy->setEnabled(depth == 0);
            next.push_back(std::move(entry));
        }
        entries_ = std::move(next);
        layoutCards();
        if (focused != ControlOnCard::none && !entries_.empty() && focusedControl() != focused)
            if (QWidget* control = controlOf(entries_.front()->card, focused))
                control->setFocus(Qt::OtherFocusReason);
    }

    std::vector<ReviewCard*> cards() const {
        std::vector<ReviewCard*> result;
        for (const auto& entry : entries_)
            result.push_back(entry->card);
        return result;
    }

    // Whether the stack shows the keyboard focus around its top card.
    bool showsFocusRing() const { return hasFocus() && !entries_.empty(); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        lastPress_ = {event->timestamp(), topTask()};
        QGraphicsView::mousePressEvent(event);
    }
    // The second press of a fast double-click belongs to the card its first click decided: when
    // that card has left meanwhile, the press is dropped rather than taken by the next card
    // (which no one could have aimed at yet). Slower presses reach the card on top.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const LastPress first = lastPress_;
        lastPress_ = {event->timestamp(), topTask()};
        if (first.top != topTask() && event->timestamp() - first.time < fastDoubleClickMs) {
            event->accept();
            return;
        }
        QGraphicsView::mouseDoubleClickEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QGraphicsView::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QGraphicsView::focusOutEvent(event);
        viewport()->update();
    }
    void drawForeground(QPainter* painter, const QRectF&) override {
        if (!showsFocusRing()) return;
        const CardProxy* top = entries_.front()->proxy;
        painter->save();
        painter->setTransform(top->pose() * top->sceneTransform(), true);
        const qreal gap = 4;
        paintFocusRing(*painter, QRectF(QPointF(), top->size()).adjusted(-gap, -gap, gap, gap),
                       ReviewCard::cornerRadius + gap);
        painter->restore();
    }
    void resizeEvent(QResizeEvent* event) override {
        QGraphicsView::resizeEvent(event);
        shadow_.clear(); // the cards take new widths; older shadows are not drawn again
        layoutCards();
    }

private:
    struct Entry {
        ReviewCard* card = nullptr;
        CardProxy* proxy = nullptr;
        QGraphicsSimpleTextItem* hint = nullptr;
        qreal depthShown = 0;
        qreal leaving = 0; // 0 … 1 while the card leaves
        QVariantAnimation* depthAnimation = nullptr;
        QVariantAnimation* leaveAnimation = nullptr;
    };

    // The press before the last one: when it came and which task's card was on top.
    struct LastPress {
        quint64 time = 0;
        const TodoTask* top = nullptr;
    };
    enum class ControlOnCard { none, keep, letGo, priority };

    const TodoTask* topTask() const {
        return entries_.empty() ? nullptr : entries_.front()->card->task().get();
    }

    ControlOnCard focusedControl() const {
        if (entries_.empty() || scene_->focusItem() != entries_.front()->proxy)
            return ControlOnCard::none;
        ReviewCard* card = entries_.front()->card;
        for (ControlOnCard control :
             {ControlOnCard::keep, ControlOnCard::letGo, ControlOnCard::priority})
            if (card->focusWidget() == controlOf(card, control)) return control;
        return ControlOnCard::none;
    }
    static QWidget* controlOf(ReviewCard* card, ControlOnCard control) {
        switch (control) {
        case ControlOnCard::keep:
            return card->keepButton();
        case ControlOnCard::letGo:
            return card->letGoButton();
        case ControlOnCard::priority:
            return card->picker()->slider();
        case ControlOnCard::none:
            break;
        }
        return nullptr;
    }

    static void stopAnimations(Entry& entry) {
        delete entry.depthAnimation;
        entry.depthAnimation = nullptr;
        delete entry.leaveAnimation;
        entry.leaveAnimation = nullptr;
    }

    std::unique_ptr<Entry> enter(ReviewCard* card, int depth) {
        auto entry = std::make_unique<Entry>();
        entry->card = card;
        card->setDepth(depth);
        entry->depthShown = depth;
        entry->proxy = new CardProxy(card, shadow_);
        scene_->addItem(entry->proxy);
        entry->hint = new QGraphicsSimpleTextItem(entry->proxy);
        entry->hint->setFont(textFont(TextStyle::headline));
        entry->hint->setAcceptedMouseButtons(Qt::NoButton); // a drawing only
        Entry* raw = entry.get();
        QObject::connect(card, &ReviewCard::dragMoved, this, [this, raw] { pose(*raw); });
        return entry;
    }

    void moveToDepth(Entry& entry, int depth) {
        entry.card->setDepth(depth);
        delete entry.depthAnimation;
        auto* animation = new QVariantAnimation(this);
        entry.depthAnimation = animation;
        animation->setDuration(smoothSpringDuration);
        animation->setEasingCurve(smoothSpringCurve());
        animation->setStartValue(entry.depthShown);
        animation->setEndValue(qreal(depth));
        Entry* raw = &entry;
        connect(animation, &QVariantAnimation::valueChanged, this, [this, raw](const QVariant& v) {
            raw->depthShown = v.toReal();
            pose(*raw);
        });
        animation->start();
    }

    void leave(std::unique_ptr<Entry> entry) {
        Entry* raw = entry.get();
        raw->proxy->setLeaving();
        raw->proxy->setZValue(maxCards + 1);
        delete raw->depthAnimation;
        raw->depthAnimation = nullptr;
        auto* animation = new QVariantAnimation(this);
        raw->leaveAnimation = animation;
        animation->setDuration(smoothSpringDuration);
        animation->setEasingCurve(smoothSpringCurve());
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, raw](const QVariant& v) {
            raw->leaving = v.toReal();
            pose(*raw);
        });
        connect(animation, &QVariantAnimation::finished, this, [this, raw] {
            auto it = std::find_if(leaving_.begin(), leaving_.end(),
                                   [raw](const auto& e) { return e.get() == raw; });
            if (it == leaving_.end()) return;
            std::unique_ptr<Entry> gone = std::move(*it);
            leaving_.erase(it);
            gone->leaveAnimation->deleteLater();
            gone->leaveAnimation = nullptr;
            scene_->removeItem(gone->proxy);
            gone->proxy->deleteLater(); // takes the card with it
        });
        leaving_.push_back(std::move(entry));
        animation->start();
    }

    void layoutCards() {
        const QRect area = viewport()->rect();
        scene_->setSceneRect(area);
        const int width = std::max(0, area.width() - 2 * sideMargin);
        auto place = [&](Entry& entry) {
            ReviewCard* card = entry.card;
            int height = card->hasHeightForWidth() ? card->heightForWidth(width) : -1;
            height = std::max(height, card->minimumSizeHint().height());
            const qreal top = (area.height() - height) / 2.0;
            entry.proxy->setGeometry(QRectF(sideMargin, top, width, height));
            pose(entry);
        };
        for (auto& entry : entries_)
            place(*entry);
        for (auto& entry : leaving_)
            pose(*entry);
    }

    // Scale by depth about the centre, move down by depth, follow the swipe (a little of its
    // height), turn with it about the centre; a leaving card shrinks and fades.
    void pose(Entry& entry) {
        const QSizeF size = entry.proxy->size();
        const QPointF c(size.width() / 2, size.height() / 2);
        const QPointF drag = entry.card->drag();
        const qreal scale = 1 - 0.05 * entry.depthShown;
        const qreal exitScale = 1 - 0.1 * entry.leaving;
        QTransform t = scaledAbout(c, exitScale);
        t.translate(c.x(), c.y()).rotate(drag.x() / 22).translate(-c.x(), -c.y());
        t.translate(drag.x(), 16 * entry.depthShown + drag.y() * 0.15);
        t = scaledAbout(c, scale) * t;
        entry.proxy->setPose(t);
        entry.proxy->setOpacity(1 - entry.leaving);

        entry.hint->setText(entry.card->hintText());
        entry.hint->setBrush(entry.card->hintColor());
        entry.hint->setOpacity(entry.card->hintOpacity());
        const QRectF hint = entry.hint->boundingRect();
        entry.hint->setTransform(QTransform::fromTranslate((size.width() - hint.width()) / 2, -34) *
                                 t);
    }

    QGraphicsScene* scene_;
    LastPress lastPress_;
    SoftShadow shadow_; // shared by the cards, which mostly have one size
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> leaving_;
};

ReviewView::ReviewView(ModelContext& context, QWidget* parent)
    : QWidget(parent), context_(&context), dayLine_(new QLabel(this)),
      title_(new QLabel(QStringLiteral("A new week"), this)),
      summary_(new RollingLabel(QString(), this)), stack_(new CardStack(this)),
      footerHint_(new QLabel(QStringLiteral("Swipe right to keep, left to let go"), this)),
      letGoAll_(new QPushButton(this)) {
    for (QLabel* label : {dayLine_, title_, static_cast<QLabel*>(summary_), footerHint_})
        label->setTextFormat(Qt::PlainText);
    dayLine_->setFont(textFont(TextStyle::subheadline, QFont::Medium));
    title_->setFont(textFont(TextStyle::largeTitle, QFont::Bold));
    summary_->setFont(textFont(TextStyle::body));
    summary_->setWordWrap(true);
    footerHint_->setFont(textFont(TextStyle::subheadline));
    letGoAll_->setFont(textFont(TextStyle::subheadline, QFont::DemiBold));
    letGoAll_->setMinimumHeight(44);
    letGoAll_->setCursor(Qt::PointingHandCursor);
    // A stray Return in the sheet must not let everything go.
    letGoAll_->setAutoDefault(false);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(sideMargin, 40, sideMargin, 0);
    header->setSpacing(6);
    header->addWidget(dayLine_);
    header->addWidget(title_);
    header->addSpacing(4);
    header->addWidget(summary_);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(sideMargin, 0, sideMargin, 16);
    footer->setSpacing(14);
    footer->addWidget(footerHint_, 0, Qt::AlignHCenter);
    footer->addWidget(letGoAll_, 0, Qt::AlignHCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);
    column->addLayout(header);
    column->addWidget(stack_, 1); // edge to edge, so a swiped card is not cut at the margins
    column->addLayout(footer);

    connect(letGoAll_, &QPushButton::clicked, this, &ReviewView::letGoAll);
    Palette::follow(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, Palette::background());
        setPalette(p);
        auto color = [](QWidget* w, const QColor& c) {
            QPalette wp = w->palette();
            wp.setColor(QPalette::WindowText, c);
            w->setPalette(wp);
        };
        color(dayLine_, Palette::inkSecondary());
        color(title_, Palette::ink());
        color(summary_, Palette::inkSecondary());
        color(footerHint_, Palette::inkSecondary());
        letGoAll_->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                           "border-radius: 10px; padding: 0 20px; }"
                           "QPushButton:pressed { background: %3; }"
                           "QPushButton:focus { border: 2px solid %1; }")
                .arg(Palette::accent().name(), Palette::card().name(), Palette::hairline().name()));
    });
}

ReviewView::~ReviewView() = default;

void ReviewView::setContext(ModelContext& context) {
    context_ = &context;
}

QString ReviewView::summaryText(size_t leftovers) {
    const QString count = leftovers == 1 ? QStringLiteral("1 thing")
                                         : QString::number(leftovers) + QStringLiteral(" things");
    return count + QStringLiteral(" left from last week. Keep what still matters.");
}

QString ReviewView::positionText(size_t leftovers, int total) {
    const qint64 n = qint64(leftovers);
    const qint64 all = std::max<qint64>(total, n);
    return QString::number(all - n + 1) + QStringLiteral(" of ") + QString::number(all);
}

QString ReviewView::letGoAllTitle(size_t leftovers) {
    return leftovers == 1 ? QStringLiteral("Let go of it")
                          : QStringLiteral("Let go of all ") + QString::number(leftovers);
}

QString ReviewView::dayLineText(const QDateTime& today, int weekStart) {
    if (!today.isValid()) return QString();
    const QString weekday = dateText(localDate(today), DateParts::weekday);
    // The review comes up on whatever day the program first opens in a new week.
    const bool planningDay = sameInstant(weekInterval(today, weekStart).start, startOfDay(today));
    return planningDay ? weekday + QStringLiteral(" · Planning day") : weekday;
}

QString ReviewView::dayLine() const {
    return dayLineText(today_, weekStart_);
}

QString ReviewView::summary() const {
    return summary_->text();
}

std::vector<ReviewCard*> ReviewView::cards() const {
    return stack_->cards();
}

QGraphicsView* ReviewView::stackView() const {
    return stack_;
}

void ReviewView::setLeftovers(const TaskList& leftovers, const QDateTime& today, int weekStart) {
    leftovers_ = leftovers;
    today_ = today;
    weekStart_ = weekStart;
    render();
}

void ReviewView::render() {
    const size_t n = leftovers_.size();
    dayLine_->setText(dayLine());
    summary_->setText(summaryText(n));
    letGoAll_->setText(letGoAllTitle(n));
    letGoAll_->setVisible(n > 0);
    const TaskList top(leftovers_.begin(),
                       leftovers_.begin() + std::min<ptrdiff_t>(maxCards, ptrdiff_t(n)));
    stack_->showCards(top, positionText(n, total_), [this](const TaskPtr& task, int depth) {
        return new ReviewCard(
            task, depth, QString(), [this, task](int priority) { keep(task, priority); },
            [this, task] { letGo(task); }, int(task->priority()));
    });
}

void ReviewView::keep(const TaskPtr& task, int priority) {
    if (!context_ || !task->isOpen()) return;
    task->setDroppedAt(QDateTime::currentDateTime());
    context_->insert(keptCopy(*task, priority));
    dropDecided();
}

void ReviewView::letGo(const TaskPtr& task) {
    if (!task->isOpen()) return;
    task->setDroppedAt(QDateTime::currentDateTime());
    dropDecided();
}

void ReviewView::letGoAll() {
    const TaskList all = leftovers_;
    for (const auto& task : all)
        task->setDroppedAt(QDateTime::currentDateTime());
    dropDecided();
}

void ReviewView::dropDecided() {
    TaskList open;
    for (const auto& task : leftovers_)
        if (task->isOpen()) open.push_back(task);
    leftovers_ = std::move(open);
    render();
}

void ReviewView::recordTotal() {
    if (total_ == 0) total_ = int(leftovers_.size());
}

void ReviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    recordTotal();
    render();
}

void ReviewView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A review shown again later starts counting afresh.
    if (!event->spontaneous()) total_ = 0;
}

} // namespace quillet
