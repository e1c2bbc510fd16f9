#include "shell/quick_add.h"
#include "look/accessible_hiding.h"
#include "look/accessible_label.h"
#include "look/hint.h"
#include "look/palette.h"
#include "look/rolling_label.h"
#include "look/tabular_digits.h"
#include "model/calendar.h"
#include "model/week_rules.h"
#include "presentation/locale_text.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int cardWidth = 600;
constexpr int cardTop = 110;
constexpr qreal cardCorner = 20;
// The card's shadow: black at 18 %, blurred over 40 points, 20 points down.
constexpr qreal cardShadowOpacity = 0.18;
constexpr qreal cardShadowBlur = 40;
constexpr QPointF cardShadowOffset(0, 20);

// The card's rounded, translucent surface.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cardCorner, cardCorner);
        QColor surface = Palette::card();
        surface.setAlphaF(0.88f);
        p.fillPath(path, surface);
    }
};

class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::hairline()); }
};

class Footer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::fill();
        fill.setAlphaF(0.6f);
        // Rounded at the bottom to follow the card.
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cardCorner, cardCorner);
        QPainterPath top;
        top.addRect(QRectF(0, 0, width(), height() / 2.0));
        p.fillPath(path.united(top), fill);
    }
};

} // namespace

QuickAdd::QuickAdd(const QDateTime& today, int weekStart, bool defaultsToWeek, AddFunction onAdd,
                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), today_(today), weekStart_(weekStart), onAdd_(std::move(onAdd)),
      onClose_(std::move(onClose)),
      day_(defaultsToWeek ? std::nullopt : std::optional<QDateTime>(today)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    buildCard();
    Palette::follow(this, [this] {
        refreshChips();
        for (PriorityChip* chip : chips_)
            chip->update(); // they draw in the palette's colours
        update();
    });
    // The title field takes the focus shortly after the panel appears, unless the panel is
    // already on its way out (closed at once): the focus has gone back to the page then.
    QTimer::singleShot(60, field_, [this] {
        if (!testAttribute(Qt::WA_TransparentForMouseEvents))
            field_->setFocus(Qt::OtherFocusReason);
    });
    field_->setFocus(Qt::OtherFocusReason);
}

void QuickAdd::buildCard() {
    card_ = new Card(this);
    card_->setFixedWidth(cardWidth);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 18, 20, 18);
    titleRow->setSpacing(12);
    auto* circle = new QLabel(QStringLiteral("○"));
    QFont circleFont = circle->font();
    circleFont.setPixelSize(20);
    circleFont.setWeight(QFont::Light);
    circle->setFont(circleFont);
    field_ = new QLineEdit;
    field_->setPlaceholderText(QStringLiteral("New task"));
    field_->setAccessibleName(QStringLiteral("New task"));
    field_->setMaxLength(quickAddMaxLength);
    field_->setFrame(false);
    QFont fieldFont = field_->font();
    fieldFont.setPixelSize(22);
    field_->setFont(fieldFont);
    field_->installEventFilter(this);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    titleRow->addWidget(circle);
    hideFromAccessibility(circle); // the field's name says what the row is for
    titleRow->addWidget(field_, 1);
    column->addLayout(titleRow);
    column->addWidget(new Hairline);

    // Options row: the chips and the day menu.
    auto* options = new QHBoxLayout;
    options->setContentsMargins(20, 12, 20, 12);
    options->setSpacing(14);
    QFont chipFont = font();
    chipFont.setPixelSize(12);
    chipFont.setWeight(QFont::DemiBold);
    chipFont = withTabularDigits(chipFont);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    for (int n = 1; n <= 10; ++n) {
        auto* chip = new PriorityChip(n);
        chip->setFixedSize(24, 24);
        chip->setFont(chipFont);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAccessibleName(QStringLiteral("Priority %1").arg(n));
        connect(chip, &QPushButton::clicked, this, [this, n] { pickPriority(n); });
        chips->addWidget(chip);
        chips_.push_back(chip);
    }
    options->addLayout(chips);
    options->addStretch(1);
    dayMenu_ = new QComboBox;
    setAccessibleLabel(dayMenu_, QStringLiteral("Day"));
    dayMenu_->setFocusPolicy(Qt::StrongFocus); // Tab reaches it; its arrows pick a day
    dayMenu_->addItem(QStringLiteral("Unplanned"));
    dayValues_.push_back(std::nullopt);
    dayMenu_->insertSeparator(1);
    dayValues_.push_back(std::nullopt); // the separator's row
    for (const QDateTime& d : remainingWorkDays(today_, weekStart_)) {
        const QString label = sameInstant(d, today_) ? QStringLiteral("Today")
                                                     : dateText(localDate(d), DateParts::weekday);
        dayMenu_->addItem(label);
        dayValues_.push_back(d);
    }
    int selected = -1;
    for (size_t i = 0; i < dayValues_.size(); ++i) {
        if (i == 1) continue;
        const auto& v = dayValues_[i];
        if ((!v && !day_) || (v && day_ && sameInstant(*v, *day_))) selected = int(i);
    }
    // On the planning day today is not among the entries; the panel still files under today
    // until another entry is picked.
    dayMenu_->setPlaceholderText(QStringLiteral("Today"));
    dayMenu_->setCurrentIndex(selected);
    connect(dayMenu_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && size_t(index) < dayValues_.size() && index != 1)
            day_ = dayValues_[size_t(index)];
        focusTitle();
    });
    options->addWidget(dayMenu_);
    column->addLayout(options);

    // Footer: the key legend and the counter.
    auto* footer = new Footer;
    auto* legend = new QHBoxLayout(footer);
    legend->setContentsMargins(20, 10, 20, 10);
    legend->setSpacing(14);
    legend->addWidget(new Hint(QStringLiteral("⏎"), QStringLiteral("Add")));
    legend->addWidget(new Hint(QStringLiteral("↑↓"), QStringLiteral("Priority")));
    legend->addWidget(new Hint(QStringLiteral("!8"), QStringLiteral("Priority while typing")));
    legend->addStretch(1);
    counter_ = new RollingLabel;
    QFont counterFont = counter_->font();
    counterFont.setPixelSize(11);
    counterFont.setWeight(QFont::Medium);
    counter_->setFont(counterFont);
    counter_->setTextFormat(Qt::PlainText);
    counter_->hide();
    legend->addWidget(counter_);
    legend->addWidget(new Hint(QStringLiteral("esc"), QStringLiteral("Close")));
    column->addWidget(footer);

    connect(field_, &QLineEdit::textChanged, this, [this] { refreshChips(); });
    Palette::follow(card_, [this, circle] {
        circle->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::inkSecondary().name()));
        field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                                  .arg(Palette::ink().name()));
        counter_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::accent().name()));
    });
}

ParsedTitle QuickAdd::parsed() const {
    return parseQuickAdd(field_->text(), priority_);
}

void QuickAdd::refreshChips() {
    const qint64 selected = parsed().priority;
    for (PriorityChip* chip : chips_)
        chip->setSelected(chip->priority() == selected);
}

void QuickAdd::submit() {
    const ParsedTitle p = parsed();
    if (p.title.isEmpty()) {
        close();
        return;
    }
    onAdd_(p.title, p.priority, day_);
    ++added_;
    counter_->setText(QStringLiteral("Added %1").arg(added_));
    counter_->show();
    priority_ = 5;
    field_->clear();
    field_->setFocus(Qt::OtherFocusReason);
    refreshChips();
}

void QuickAdd::setPriorityKeepingTitle(qint64 priority) {
    const QString title = parsed().title;
    priority_ = priority;
    field_->setText(title);
    refreshChips();
}

void QuickAdd::raisePriority() {
    setPriorityKeepingTitle(std::min<qint64>(parsed().priority + 1, 10));
}
void QuickAdd::lowerPriority() {
    setPriorityKeepingTitle(std::max<qint64>(parsed().priority - 1, 1));
}
void QuickAdd::pickPriority(int n) {
    setPriorityKeepingTitle(n);
    focusTitle();
}

void QuickAdd::focusTitle() {
    // Typing goes on in the title after a pick. A menu's popup hands the focus back to the menu
    // as it closes, which may come after the pick: the title takes it once more then.
    field_->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, field_, [this] {
        if (!testAttribute(Qt::WA_TransparentForMouseEvents)) // not on its way out
            field_->setFocus(Qt::OtherFocusReason);
    });
}
void QuickAdd::close() {
    if (onClose_) onClose_();
}

bool QuickAdd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            submit();
            return true;
        case Qt::Key_Up:
            raisePriority();
            return true;
        case Qt::Key_Down:
            lowerPriority();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickAdd::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the panel from the rest of it (the Day menu passes Return and Escape on)
    // act as they do in the title field: Return adds, Escape closes.
    if (eventFilter(field_, event)) return;
    QWidget::keyPressEvent(event);
}

bool QuickAdd::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the panel: the title field, then the Day menu.
    QWidget* const order[] = {field_, dayMenu_};
    const bool onField = QApplication::focusWidget() != dayMenu_;
    QWidget* to = onField ? order[1] : order[0];
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void QuickAdd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(0.25 * 255)));
    // The card's soft shadow, blurred once per card size and kept.
    p.setRenderHint(QPainter::Antialiasing);
    cardShadow_.draw(p, QRectF(card_->geometry()), cardCorner, cardShadowBlur, cardShadowOffset,
                     cardShadowOpacity);
}

void QuickAdd::mousePressEvent(QMouseEvent* event) {
    if (!card_->geometry().contains(event->position().toPoint())) close();
}

void QuickAdd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize hint = card_->sizeHint();
    card_->setGeometry((width() - cardWidth) / 2, cardTop, cardWidth, hint.height());
}

} // namespace quillet
