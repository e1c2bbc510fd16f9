/*
 * Draws and drives one task card on the week board: a check circle, a clamped title and a private
 * PriorityPill in one row. A SpringValue, hover_, follows the pointer in and out; as it moves, the
 * card grows slightly, its border tints toward the accent and its shadow crossfades from the
 * resting look to the lifted one. The parent paints the shadow through paintShadow from one shared
 * SoftShadow cache, so hover changes repaint the parent's shadowRect. A left-button drag starts a
 * QDrag with a drawn preview; the check circle, double click and context menu reach the optional
 * Actions callbacks.
 */
#include "views/plan/task_card.h"
#include "look/accessible_list.h"
#include "look/clamped_text.h"
#include "look/painting.h"
#include "look/palette.h"
#include "look/priority_tint.h"
#include "look/soft_shadow.h"
#include "look/spring_value.h"
#include "look/tabular_digits.h"
#include "look/text_style.h"
#include "model/title_limit.h"
#include "views/plan/check_circle.h"
#include "views/plan/task_card_accessible.h"
#include "views/plan/week_board.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillet {

namespace {
constexpr qreal cornerRadius = 10;
constexpr int padding = 10;
constexpr int spacing = 9;
constexpr int checkSize = 16;
constexpr int maxTitleLines = 3;
constexpr int shadowRoom = 4; // below the card, for its drop shadow

// The lift under the pointer, on a quick spring: the card grows by 1 % about its centre, its
// shadow deepens and its border takes the accent.
constexpr double hoverResponse = 0.15;
constexpr double hoverDamping = 0.85;
constexpr double hoverGrowth = 0.01;
struct ShadowLook {
    double blur;
    double drop;
    double opacity;
};
// paintShadow blends these two looks by the hover amount instead of switching between them.
constexpr ShadowLook restingShadow{3, 1, 0.03};
constexpr ShadowLook liftedShadow{8, 3, 0.08};
constexpr double liftedBorderAlpha = 0.4;
// How far past the card its lifted shadow reaches (the blur spreads 1.5 times its size).
constexpr int shadowReach = int(liftedShadow.blur * 1.5 + liftedShadow.drop) + 3;

// The cards' shadows, blurred once per card size and shared by every card.
SoftShadow& cardShadows() {
    // One cache for all cards, since a static local is created once.
    static SoftShadow shadows;
    // A window resized through many widths leaves shapes no card has any more.
    constexpr int mostShapes = 64;
    // The whole cache is cleared, not trimmed, once it holds more than 64 shapes.
    if (shadows.size() > mostShapes) shadows.clear();
    return shadows;
}

// Linear blend of every channel, alpha included: t = 0 gives from, t = 1 gives to, and 0.5 the
// midpoint.
QColor mixed(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// The tinted priority number of a card.
class PriorityPill : public QWidget {
public:
    // The constructor passes the task's done state as dim, which halves the pill's opacity.
    PriorityPill(qint64 priority, bool dim, QWidget* parent)
        : QWidget(parent), priority_(priority), dim_(dim) {}
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // The width is the number's advance plus 8, but never under 20; the height is never under
        // 18.
        return {std::max(20, fm.horizontalAdvance(text()) + 8), std::max(18, fm.height() + 2)};
    }
    QString text() const { return QString::number(priority_); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(dim_ ? 0.5 : 1);
        // The pill is the tint at 10 % alpha with the number drawn in the full tint.
        QColor back = priorityTint(priority_);
        back.setAlphaF(0.1f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 5, 5);
        p.fillPath(path, back);
        p.setPen(priorityTint(priority_));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    qint64 priority_;
    bool dim_;
};
} // namespace

// check_ reads task_ during construction; this works because task_ is declared, and so
// initialised, before check_.
TaskCard::TaskCard(TaskPtr task, Actions actions, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), actions_(std::move(actions)),
      check_(new CheckCircle(
          task_->isDone(), checkSize, [this] { checkTapped(); }, this)),
      title_(new ClampedText(maxTitleLines, this)),
      priority_(new PriorityPill(task_->priority(), task_->isDone(), this)),
      hover_(new SpringValue(this, hoverResponse, hoverDamping, 0)) {
    connect(hover_, &SpringValue::valueChanged, this, [this] {
        // The shadow is the parent's to draw; redrawing it there redraws the card over it.
        if (parentWidget())
            parentWidget()->update(shadowRect());
        else
            update();
    });
    setAttribute(Qt::WA_Hover);
    setToolTip(QStringLiteral("Double-click to edit \u00b7 drag to another day"));
    installTaskCardAccessibility();
    renewAccessibleInterface(this);

    QFont titleFont = textFont(TextStyle::body);
    // Done tasks show a struck-out title.
    titleFont.setStrikeOut(task_->isDone());
    title_->setFont(titleFont);
    title_->setText(task_->title());
    // Height-for-width lets the title's height follow its wrapping, up to three lines.
    QSizePolicy titlePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titlePolicy.setHeightForWidth(true);
    title_->setSizePolicy(titlePolicy);

    QFont number = textFont(TextStyle::subheadline, QFont::DemiBold);
    priority_->setFont(withTabularDigits(number));

    auto* row = new QHBoxLayout(this);
    // The extra shadowRoom at the bottom leaves space for the drop shadow; plate() takes it off
    // again.
    row->setContentsMargins(padding, padding, padding, padding + shadowRoom);
    row->setSpacing(spacing);
    row->addWidget(check_, 0, Qt::AlignTop);
    row->addWidget(title_, 1);
    row->addWidget(priority_, 0, Qt::AlignTop);
    check_->setContentsMargins(0, 1, 0, 0);

    // The title colour depends on the done state, so it is set inside the follow callback rather
    // than once.
    Palette::follow(this, [this] {
        title_->setColor(task_->isDone() ? Palette::inkSecondary() : Palette::ink());
        update();
    });
}

QString TaskCard::titleText() const {
    return title_->text();
}

void TaskCard::checkTapped() {
    // The ding plays only when the toggle leaves the task done.
    task_->toggle(QDateTime::currentDateTime());
    if (task_->isDone() && actions_.ding) actions_.ding();
}

double TaskCard::hoverAmount() const {
    return hover_->value();
}

QRectF TaskCard::plate(const QRectF& box) const {
    const QRectF card = box.adjusted(0, 0, 0, -shadowRoom);
    // Example: a 200×60 plate at hover 1 is scaled by 1.01 to 202×60.6 about its centre. It then
    // reaches 1 px past each side and 0.3 px past the top and bottom.
    return scaledAbout(card.center(), 1 + hoverGrowth * hover_->value()).mapRect(card);
}

QRect TaskCard::shadowRect() const {
    // shadowReach is int(8 × 1.5 + 3) + 3 = 18, so the rectangle grows by 18 px on every side.
    return geometry().adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach);
}

void TaskCard::paintShadow(QPainter& p) const {
    // The clamp keeps spring overshoot past 1 from giving a negative share to the resting look.
    const double lift = std::clamp(hover_->value(), 0.0, 1.0);
    const QRectF card = plate(QRectF(geometry()));
    for (const auto& [look, share] :
         {std::pair{restingShadow, 1 - lift}, std::pair{liftedShadow, lift}}) {
        // Example: at lift 0.25 the resting shadow draws at 0.03 × 0.75 and the lifted one at 0.08
        // × 0.25. At rest only the resting shadow draws.
        if (share <= 0) continue;
        cardShadows().draw(p, card, cornerRadius, look.blur, QPointF(0, look.drop),
                           look.opacity * share);
    }
}

void TaskCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double lift = std::clamp(hover_->value(), 0.0, 1.0);
    const QRectF card = plate(QRectF(rect()));
    QPainterPath path;
    // The half-pixel inset puts the 1 px border on pixel centres so it stays sharp.
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    p.fillPath(path, Palette::card());
    QColor accent = Palette::accent();
    accent.setAlphaF(float(liftedBorderAlpha));
    // At lift 0 the border is the hairline; at lift 1 it is the accent at 40 % alpha.
    p.setPen(QPen(mixed(Palette::hairline(), accent, lift), 1));
    p.drawPath(path);
}

void TaskCard::enterEvent(QEnterEvent*) {
    // A disabled card does not lift under the pointer.
    if (!isEnabled()) return;
    hovering_ = true;
    hover_->moveTo(1);
}

void TaskCard::changeEvent(QEvent* event) {
    // A sheet over the board switches it off, and the pointer is then over the sheet: the card
    // is no longer under it, though no leave comes.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && hovering_) {
        hovering_ = false;
        hover_->moveTo(0);
    }
    QWidget::changeEvent(event);
}

void TaskCard::leaveEvent(QEvent*) {
    hovering_ = false;
    hover_->moveTo(0);
}

void TaskCard::mousePressEvent(QMouseEvent* event) {
    // Only a left press records the origin that mouseMoveEvent measures drags from.
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void TaskCard::mouseMoveEvent(QMouseEvent* event) {
    // The drag starts once the pointer has moved at least the platform's drag distance, in
    // Manhattan length, with the left button held.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressedAt_).manhattanLength() >=
            QApplication::startDragDistance())
        startDrag();
}

void TaskCard::edit() {
    if (actions_.edit) actions_.edit(task_);
}

void TaskCard::showMenu() {
    // This opens the menu at the card's centre; a context-menu event uses the event's global
    // position instead.
    if (actions_.menu) actions_.menu(task_, mapToGlobal(rect().center()));
}

void TaskCard::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) edit();
}

void TaskCard::contextMenuEvent(QContextMenuEvent* event) {
    if (actions_.menu) actions_.menu(task_, event->globalPos());
}

void TaskCard::startDrag() {
    auto* mime = new QMimeData;
    mime->setText(dragText(*task_)); // the id text is all a drag carries
    // The preview: the title on a card.
    const QFont font = textFont(TextStyle::body);
    const QFontMetrics fm(font);
    constexpr int widest = 280;
    // No character shown is narrower than a pixel: the rest of a long title is never measured.
    const QString title = fittingText(task_->title(), widest + 1);
    // The title's width is capped at 280 px, plus 10 px padding on each side, so the preview is at
    // most 300 px wide.
    const QSize size(std::min(fm.horizontalAdvance(title), widest) + 2 * padding,
                     fm.height() + 2 * padding);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is allocated in device pixels and tagged with the ratio, so the preview stays
    // sharp on high-density screens.
    QPixmap preview(size * ratio);
    preview.setDevicePixelRatio(ratio);
    preview.fill(Qt::transparent);
    {
        QPainter p(&preview);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(), size), cornerRadius, cornerRadius);
        p.fillPath(path, Palette::card());
        p.setFont(font);
        p.setPen(Palette::ink());
        p.drawText(QRect(QPoint(), size).adjusted(padding, padding, -padding, -padding),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(title, Qt::ElideRight, size.width() - 2 * padding));
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(preview);
    // The pointer holds the preview at its left padding, halfway down.
    drag->setHotSpot(QPoint(padding, size.height() / 2));
    // The board keeps this card alive while the drag runs, whatever the drop changes.
    if (actions_.dragging) actions_.dragging(true);
    // A copy is taken so the end call does not read actions_ after the nested drag loop has run.
    const auto dragging = actions_.dragging;
    // exec blocks until the drop or cancel. Move and copy are both allowed, with move as the
    // default.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (dragging) dragging(false);
}

} // namespace quillet
