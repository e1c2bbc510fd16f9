#include "views/plan/day_column.h"
#include "look/accessible_hiding.h"
#include "look/palette.h"
#include "look/rolling_label.h"
#include "look/spring_value.h"
#include "look/tabular_digits.h"
#include "look/text_style.h"
#include "presentation/locale_text.h"
#include "views/plan/week_board.h"
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace quillet {

namespace {
constexpr qreal cornerRadius = 16;
constexpr int padding = 12;
constexpr int headerHeight = 30;
constexpr int cardSpacing = 6;
constexpr qreal pastOpacity = 0.6;
// The drop outline: accent, 2 wide while a drag hovers; today's column keeps a faint accent
// line at rest. It changes on a quick spring.
constexpr double outlineResponse = 0.15;
constexpr double outlineDamping = 0.85;
constexpr double todayOutlineAlpha = 0.35;
constexpr int emptyBoxHeight = 64;
constexpr size_t cardBatch = 40;     // cards made at once; more follow as the column scrolls
constexpr int moreCardsMargin = 300; // px from the end of a column that bring the next batch

QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    return l;
}

void setColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

// The white "Today" text on an accent capsule.
class Capsule : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accent());
        const qreal radius = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        p.end();
        QLabel::paintEvent(event);
    }
};

// A column's list of cards. A vertical wheel scrolls the list and ends there, also when the
// list is at its end or too short to scroll, so the board never slides under a column; a
// sideways wheel (or Shift with the wheel) goes on to the board.
class CardScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (scrollsBoard(*event)) {
            event->ignore();
            return;
        }
        QScrollArea::wheelEvent(event);
        event->accept();
    }
};

// The column's stack of cards; it draws their shadows under them, so a shadow reaches past its
// card into the gaps.
class CardStack : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (QObject* child : children()) {
            auto* card = qobject_cast<TaskCard*>(child);
            if (card && !card->isHidden() && card->shadowRect().intersects(event->rect()))
                card->paintShadow(p);
        }
    }
};

QFont tabular(const QFont& font) {
    return withTabularDigits(font);
}

// Over a past column, everything in it drawn at pastOpacity: the page's background laid over it
// at the rest. The column stands on that background, so this is the same picture as drawing the
// column itself translucent, without drawing it into a picture of its own on every frame.
class PastVeil : public QWidget {
public:
    explicit PastVeil(QWidget* column) : QWidget(column) {
        setAttribute(Qt::WA_TransparentForMouseEvents); // clicks, drags and hovers go through
        setFocusPolicy(Qt::NoFocus);
        hideFromAccessibility(this);
        column->installEventFilter(this);
        setGeometry(column->rect()); // made last, so over everything else in the column
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent* event) override {
        QColor veil = Palette::background();
        veil.setAlphaF(float(1 - pastOpacity));
        QPainter(this).fillRect(event->rect(), veil);
    }
};

// The dashed box of a column without tasks.
class EmptyBox : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(Palette::hairline(), 1);
        pen.setDashPattern({4, 4});
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};
} // namespace

bool sameColumnDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
    return a.has_value() == b.has_value() && (!a || sameInstant(*a, *b));
}

DayColumn::DayColumn(std::optional<QDateTime> day, QDateTime today, const TaskList& tasks,
                     std::function<TaskList()> all, const TaskCard::Actions& actions,
                     DayColumn* earlier, QWidget* parent)
    : QWidget(parent), day_(std::move(day)), today_(std::move(today)), all_(std::move(all)),
      tasks_(tasks), drawn_(drawn(tasks)), actions_(actions),
      keptPlace_(earlier && sameColumnDay(earlier->day_, day_)
                     ? std::optional<int>(earlier->scrollPlace())
                     : std::nullopt),
      firstBatch_(keptPlace_ ? std::max(cardBatch, earlier->cards_.size()) : cardBatch),
      reusable_(earlier ? earlier->handOverCards(drawn_) : decltype(reusable_)()),
      outline_(new SpringValue(this, outlineResponse, outlineDamping, 0)) {
    setAcceptDrops(true);
    connect(outline_, &SpringValue::valueChanged, this, [this] { update(); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);
    column->addWidget(makeHeader(tasks));

    auto* list = new CardStack(this); // in the window from the start: cards move in cheaply
    stack_ = new QVBoxLayout(list);
    stack_->setContentsMargins(0, 0, 0, 8);
    stack_->setSpacing(cardSpacing);
    if (tasks.empty()) stack_->addWidget(makeEmptyBox());
    stack_->addStretch(1);
    addCards(firstBatch_);

    auto* scroll = new CardScroll(this);
    scroll_ = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    QScrollBar* bar = scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (keptPlace_) bar->setValue(std::min(*keptPlace_, max));
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // Moved elsewhere than the kept place: the user scrolled, and the list is theirs.
        if (keptPlace_ && value != std::min(*keptPlace_, bar->maximum())) keptPlace_.reset();
        if (value >= bar->maximum() - moreCardsMargin) addCards(cardBatch);
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (max <= moreCardsMargin) addCards(cardBatch); // the cards so far don't fill the column
    });

    // What the first batch didn't take goes with the earlier column.
    reusable_.clear();

    if (isPast()) new PastVeil(this);
    Palette::follow(this, [this] { update(); });
}

std::vector<DayColumn::Drawn> DayColumn::drawn(const TaskList& tasks) {
    std::vector<Drawn> result;
    result.reserve(tasks.size());
    for (const auto& task : tasks)
        result.push_back({task.get(), task->title(), task->priority(), task->isDone()});
    return result;
}

bool DayColumn::shows(const std::optional<QDateTime>& day, const QDateTime& today,
                      const TaskList& tasks) const {
    return sameColumnDay(day, day_) && sameInstant(today, today_) && drawn(tasks) == drawn_;
}

std::unordered_map<const TodoTask*, TaskCard*>
DayColumn::handOverCards(const std::vector<Drawn>& now) {
    std::unordered_map<const TodoTask*, const Drawn*> wanted;
    for (const Drawn& d : now)
        wanted.emplace(d.task, &d);
    std::unordered_map<const TodoTask*, TaskCard*> cards;
    for (size_t i = 0; i < cards_.size(); ++i) {
        const auto found = wanted.find(drawn_[i].task);
        if (found != wanted.end() && *found->second == drawn_[i])
            cards.emplace(found->first, cards_[i]);
    }
    // Its list loses cards from here on; it must not lay out new ones among what is left.
    tasks_.clear();
    drawn_.clear();
    cards_.clear();
    return cards;
}

int DayColumn::scrollPlace() const {
    return keptPlace_ ? *keptPlace_ : scroll_->verticalScrollBar()->value();
}

void DayColumn::addCards(size_t batch) {
    const size_t end = std::min(tasks_.size(), cards_.size() + batch);
    QWidget* list = stack_->parentWidget();
    for (size_t i = cards_.size(); i < end; ++i) {
        TaskCard* card = nullptr;
        const auto reused = reusable_.find(tasks_[i].get());
        if (reused != reusable_.end() && reused->second) {
            // The same task drawn the same way: the card made for it before moves here.
            card = reused->second;
            reusable_.erase(reused);
            card->setParent(list);
            card->show();
        } else {
            card = new TaskCard(tasks_[i], actions_, list);
        }
        cards_.push_back(card);
        stack_->insertWidget(int(i), card);
    }
}

bool DayColumn::isToday() const {
    return day_ && sameInstant(*day_, today_);
}

bool DayColumn::isPast() const {
    return day_ && isBefore(*day_, today_);
}

QString DayColumn::countText() const {
    return count_ ? count_->text() : QString();
}

void DayColumn::rollCountFrom(const QString& before) {
    if (!count_ || before.isEmpty()) return;
    const QString now = count_->text();
    // The label shows the count before, then rolls to its own (at once off screen).
    count_->QLabel::setText(before);
    count_->setText(now);
}

QString DayColumn::emptyText() const {
    return empty_ ? empty_->text() : QString();
}

std::vector<TaskCard*> DayColumn::cards() const {
    return cards_;
}

QWidget* DayColumn::makeHeader(const TaskList& tasks) {
    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    const bool today = isToday();
    if (!day_) {
        auto* title =
            label(QStringLiteral("Unplanned"), textFont(TextStyle::body, QFont::DemiBold), header);
        QFont f = title->font();
        f.setPixelSize(15);
        title->setFont(f);
        Palette::follow(title, [title] { setColor(title, Palette::ink()); });
        row->addWidget(title, 0, Qt::AlignBaseline);
    } else {
        const QDate date = localDate(*day_);
        QFont weekdayFont = textFont(TextStyle::subheadline, QFont::DemiBold);
        weekdayFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        auto* weekday =
            label(dateText(date, DateParts::shortWeekday).toUpper(), weekdayFont, header);
        QFont numberFont = tabular(textFont(TextStyle::body, QFont::Bold));
        numberFont.setPixelSize(22);
        auto* number = label(dateText(date, DateParts::dayOfMonth), numberFont, header);
        Palette::follow(weekday, [weekday, number, today] {
            setColor(weekday, today ? Palette::accent() : Palette::inkSecondary());
            setColor(number, today ? Palette::accent() : Palette::ink());
        });
        row->addWidget(weekday, 0, Qt::AlignBaseline);
        row->addWidget(number, 0, Qt::AlignBaseline);
        if (today) {
            auto* capsule = new Capsule(QStringLiteral("Today"), header);
            capsule->setTextFormat(Qt::PlainText);
            capsule->setFont(textFont(TextStyle::footnote, QFont::DemiBold));
            capsule->setContentsMargins(6, 2, 6, 2);
            setColor(capsule, Qt::white);
            Palette::follow(capsule, [capsule] { capsule->update(); });
            row->addWidget(capsule, 0, Qt::AlignVCenter);
        }
    }
    row->addStretch(1);
    const QString count = columnCountText(day_, tasks);
    if (!count.isEmpty()) {
        count_ = new RollingLabel(count, header);
        count_->setFont(tabular(textFont(TextStyle::subheadline, QFont::Medium)));
        Palette::follow(count_, [this] { setColor(count_, Palette::inkSecondary()); });
        row->addWidget(count_, 0, Qt::AlignVCenter);
    }
    return header;
}

QWidget* DayColumn::makeEmptyBox() {
    auto* box = new EmptyBox(emptyColumnText(day_, today_));
    box->setTextFormat(Qt::PlainText);
    box->setFont(textFont(TextStyle::body));
    QFont f = box->font();
    f.setPixelSize(12);
    box->setFont(f);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumHeight(emptyBoxHeight);
    Palette::follow(box, [box] { setColor(box, Palette::inkSecondary()); });
    empty_ = box;
    return box;
}

bool DayColumn::acceptDrop(const QStringList& texts) {
    const TaskList all = all_ ? all_() : TaskList();
    if (actions_.dropped) {
        if (const TaskList named = tasksNamedBy(texts, all); !named.empty())
            actions_.dropped(named);
    }
    return dropOnColumn(texts, all, day_);
}

void DayColumn::setTargeted(bool targeted) {
    if (targeted == targeted_) return;
    targeted_ = targeted;
    outline_->moveTo(targeted ? 1 : 0);
}

double DayColumn::outlineAmount() const {
    return outline_->value();
}

void DayColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    p.fillPath(path, Palette::fill());
    // From the column's own outline (clear, or today's faint one) to the drop outline.
    const double amount = outline_->value();
    const double lit = std::clamp(amount, 0.0, 1.0);
    const double rest = isToday() ? todayOutlineAlpha : 0;
    QColor outline = Palette::accent();
    outline.setAlphaF(float(rest + (1 - rest) * lit));
    if (outline.alpha() == 0) return;
    const qreal width = std::max(1.0, 1 + amount);
    p.setPen(QPen(outline, width));
    const qreal inset = width / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                      cornerRadius - inset);
}

void DayColumn::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return;
    event->acceptProposedAction();
    setTargeted(true);
}

void DayColumn::dragLeaveEvent(QDragLeaveEvent*) {
    setTargeted(false);
}

void DayColumn::dropEvent(QDropEvent* event) {
    setTargeted(false);
    // Each line of the text is one dropped text; several lines may name several tasks.
    const QStringList texts = event->mimeData()->text().split(QLatin1Char('\n'));
    if (acceptDrop(texts))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace quillet
