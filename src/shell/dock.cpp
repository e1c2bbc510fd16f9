/*
 * Turns a list of tabs into tiles (the tabs, then add, then settings), each with two springs, one
 * for magnification and one for label visibility. Pointer moves over the dock retarget the
 * springs, a precise 16 ms timer steps them until all settle, and the input mask then shrinks back
 * to the dock and its shadow. Geometry comes from the dock geometry helpers, and each paint hands
 * a snapshot scene to a DockPainter. The widget watches its parent's resizes to stay
 * bottom-centred, and a left click counts only when press and release fall on the same tile.
 */
#include "shell/dock.h"
#include "look/palette.h"
#include "shell/dock_accessible.h"
#include "shell/dock_painter.h"
#include <QAccessible>
#include <QKeySequence>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

namespace quillet {

namespace {
// The pointer's spring: response 0.22 s, damping fraction 0.75.
constexpr double pointerResponse = 0.22;
constexpr double pointerDamping = 0.75;
// How often the springs step while they move, and the longest step taken at once (after a
// stall the motion jumps rather than swinging wildly).
constexpr int frameMs = 16;
// Caps one step at 50 ms, so after a 300 ms stall the springs advance only 0.05 s in stepSprings.
constexpr double longestStep = 0.05;
// The badge's growing in and shrinking away.
constexpr int badgeFadeMs = 220;

// Native text shows the shortcut as the platform writes its modifier keys.
QString keyText(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}
} // namespace

Dock::Motion::Motion()
    : scale(pointerResponse, pointerDamping, 1), label(pointerResponse, pointerDamping, 0) {}

Dock::Dock(QWidget* parent)
    : QWidget(parent), addTitle_(QStringLiteral("New Task")),
      painter_(std::make_unique<DockPainter>()) {
    // Installed before any accessible interface for the dock is requested; later calls do not
    // install it again.
    installDockAccessibility();
    // Tracking delivers moves with no button pressed, which the magnification needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);

    // A precise timer gives even frame steps; it runs only while springs move, started in retarget
    // and stopped in stepSprings.
    springTicker_ = new QTimer(this);
    springTicker_->setTimerType(Qt::PreciseTimer);
    springTicker_->setInterval(frameMs);
    connect(springTicker_, &QTimer::timeout, this, &Dock::stepSprings);

    badgeFade_ = new QVariantAnimation(this);
    badgeFade_->setDuration(badgeFadeMs);
    badgeFade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(badgeFade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Once a fade-out ends with no badge, the kept copy is dropped so it stops being drawn; after
    // a fade-in it stays equal to badge_.
    connect(badgeFade_, &QVariantAnimation::finished, this, [this] {
        if (!badge_) drawnBadge_.reset();
        update();
    });

    // On a palette change the cached glyphs are forgotten so they are rebuilt for the new palette.
    Palette::follow(this, [this] {
        painter_->forgetGlyphs();
        update();
    });
    // tabs_ starts empty, so unless shownTabs(false) is empty, setTabs goes on to tilesChanged and
    // the widget is sized and placed.
    setTabs(shownTabs(false));
    // Watching the parent lets place() rerun on each of its resizes; event() moves the filter when
    // the parent changes.
    if (parent) parent->installEventFilter(this);
}

Dock::~Dock() = default;

void Dock::setTabs(const std::vector<Tab>& tabs) {
    // Equal lists return early, so the springs are not reset and no reorder is announced.
    if (tabs == tabs_) return;
    tabs_ = tabs;
    tilesChanged();
}

void Dock::setTab(Tab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    update();
    // Announced after tab_ changes so assistive tools read the new checked state.
    announceDockTab(this);
}

void Dock::setDailyBadge(std::optional<DockBadge> badge) {
    if (badge == badge_) return;
    const bool wasShown = badge_.has_value();
    badge_ = badge;
    announceDockBadge(this);
    // Only a present badge is copied; on removal drawnBadge_ keeps the old one so the fade-out
    // still has something to draw.
    if (badge) drawnBadge_ = badge;
    if (wasShown != badge.has_value()) {
        // The badge grows in from nothing (or shrinks away) with a fade.
        const double from = badgeFade_->state() == QAbstractAnimation::Running
                                ? badgeFade_->currentValue().toDouble()
                                : (wasShown ? 1.0 : 0.0);
        // The start comes from a running fade, so reversing continues from there: a fade-in
        // stopped at 0.4 shrinks from 0.4, not from 1.
        badgeFade_->stop();
        // A hidden dock skips the fade; without a badge the kept copy is dropped at once, because
        // no finished signal will come to drop it.
        if (isVisible()) {
            badgeFade_->setStartValue(from);
            badgeFade_->setEndValue(badge ? 1.0 : 0.0);
            badgeFade_->start();
        } else if (!badge) {
            drawnBadge_.reset();
        }
    }
    update();
}

void Dock::setAddTitle(const QString& title) {
    if (title == addTitle_) return;
    addTitle_ = title;
    update();
}

// Built afresh on each call from tabs_, tab_, badge_ and addTitle_; index i below tabs_.size() is
// a tab, then add, then settings.
std::vector<Dock::Tile> Dock::tiles() const {
    std::vector<Tile> out;
    out.reserve(tabs_.size() + 2);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const Tab tab = tabs_[i];
        Tile tile;
        tile.kind = TileKind::tab;
        tile.tab = tab;
        tile.symbol = symbol(tab);
        tile.title = title(tab);
        // Tab i gets Ctrl plus digit i+1: the first tab shows Ctrl+1, the third Ctrl+3.
        tile.shortcut = keyText(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(i))));
        tile.active = tab == tab_;
        // Only the Daily tile carries the badge, which its accessible value and description read.
        if (tab == Tab::daily) tile.badge = badge_;
        out.push_back(tile);
    }
    Tile add;
    add.kind = TileKind::add;
    add.symbol = QStringLiteral("plus");
    add.title = addTitle_;
    add.shortcut = keyText(QKeySequence(Qt::CTRL | Qt::Key_N));
    out.push_back(add);
    Tile settings;
    settings.kind = TileKind::settings;
    settings.symbol = QStringLiteral("gearshape.fill");
    settings.title = QStringLiteral("Settings");
    settings.shortcut = keyText(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    out.push_back(settings);
    return out;
}

std::vector<double> Dock::tileCenters(int tabCount) {
    return dockTileCenters(tabCount);
}

QString Dock::helpTextFor(const Tile& tile) {
    // tr() lets the order be translated; "Today" and "Ctrl+1" give "Today (Ctrl+1)".
    return tr("%1 (%2)").arg(tile.title, tile.shortcut);
}

// allDone wins over the count; otherwise left = 3 gives "3 left today".
QString Dock::accessibleValueFor(const std::optional<DockBadge>& badge) {
    if (!badge) return QString();
    if (badge->allDone) return QStringLiteral("All done today");
    return QString::number(badge->left) + QStringLiteral(" left today");
}

// Offset by the side room for the shadow and the top room for magnified tiles and labels; only the
// width depends on the tab count.
QRect Dock::dockRect() const {
    return QRect(dockSize::roomSide, dockSize::roomTop, dockWidth(int(tabs_.size())),
                 dockSize::height);
}

// The index covers every tile, tabs plus add and settings; out of range gives a null rectangle,
// which dotRect passes on. A centre of 100 with the 42-wide tile puts the left edge at dock.left()
// + 79.
QRectF Dock::tileFrame(int index) const {
    const std::vector<double> centers = tileCenters(int(tabs_.size()));
    if (index < 0 || index >= int(centers.size())) return {};
    const QRect dock = dockRect();
    return QRectF(dock.left() + centers[size_t(index)] - dockSize::tile / 2,
                  dock.top() + dockSize::padTop, dockSize::tile, dockSize::tile);
}

QRectF Dock::dividerRect() const {
    return dockDividerRect(dockRect(), int(tabs_.size()));
}

QRectF Dock::dotRect(int index) const {
    const QRectF frame = tileFrame(index);
    return frame.isNull() ? QRectF() : dockDotRect(frame);
}

QRectF Dock::badgeRect() const {
    // Empty when there is no badge or the Daily tab is not shown; otherwise placed from the Daily
    // tile's unmagnified frame and the widget font.
    const auto daily = std::find(tabs_.begin(), tabs_.end(), Tab::daily);
    if (!badge_ || daily == tabs_.end()) return {};
    return dockBadgeRect(tileFrame(int(daily - tabs_.begin())), *badge_, font());
}

double Dock::tileScale(int index) const {
    // An index without a spring reads as at rest, scale 1.
    if (index < 0 || index >= int(motion_.size())) return 1;
    return motion_[size_t(index)].scale.value();
}

double Dock::labelOpacity(int index) const {
    if (index < 0 || index >= int(motion_.size())) return 0;
    // The clamp keeps an overshooting spring within 0 … 1.
    return std::clamp(motion_[size_t(index)].label.value(), 0.0, 1.0);
}

bool Dock::labelShown(int index) const {
    // Reads the target, not the value, so a fading label counts as hidden at once and an appearing
    // one as shown.
    return index >= 0 && index < int(motion_.size()) && motion_[size_t(index)].label.target() > 0.5;
}

int Dock::tileAt(const QPointF& pos) const {
    const int count = int(tabs_.size()) + 2;
    // Later tiles are drawn over earlier ones, so they are hit first.
    for (int i = count - 1; i >= 0; --i) {
        const QRectF frame = tileFrame(i);
        // The tile and its dot below form one button; a magnified tile also where it has grown.
        const QRectF column = frame.united(dotRect(i));
        if (column.contains(pos) || dockScaledTile(frame, tileScale(i)).contains(pos)) return i;
    }
    return -1;
}

// A tab tile is selected before tabSelected is emitted, so listeners find the dock already
// updated.
void Dock::activate(int index) {
    const std::vector<Tile> all = tiles();
    if (index < 0 || index >= int(all.size())) return;
    const Tile& tile = all[size_t(index)];
    switch (tile.kind) {
    case TileKind::tab:
        setTab(*tile.tab);
        emit tabSelected(*tile.tab);
        break;
    case TileKind::add:
        emit addRequested();
        break;
    case TileKind::settings:
        emit settingsRequested();
        break;
    }
}

QSize Dock::sizeHint() const {
    // Side room is added on both sides; the height stacks the top room, the dock and the bottom
    // room.
    return QSize(dockWidth(int(tabs_.size())) + 2 * dockSize::roomSide,
                 dockSize::roomTop + dockSize::height + dockSize::roomBottom);
}

// An unchanged position returns early, so repeated moves at the same x retarget nothing.
void Dock::setPointer(std::optional<double> pointer) {
    if (pointer == pointer_) return;
    pointer_ = pointer;
    retarget(true);
}

// Animated retargets let each spring move towards its new value; otherwise all are reset to it and
// the ticker stops.
void Dock::retarget(bool animated) {
    const std::vector<double> centers = tileCenters(int(tabs_.size()));
    motion_.resize(centers.size());
    for (size_t i = 0; i < centers.size(); ++i) {
        Motion& m = motion_[i];
        const double scale = dockScale(pointer_, centers[i]);
        const double label = dockShowsLabel(pointer_, centers[i]) ? 1 : 0;
        if (animated) {
            m.scale.setTarget(scale);
            m.label.setTarget(label);
        } else {
            m.scale.reset(scale);
            m.label.reset(label);
        }
    }
    // The springs keep their speed when the pointer moves on, so the tiles follow it smoothly.
    if (animated && !springTicker_->isActive()) {
        // The clock restarts with the ticker so the first step measures from now, not from the
        // last stop.
        springClock_.start();
        springTicker_->start();
    } else if (!animated) {
        springTicker_->stop();
    }
    updateMask();
    update();
}

void Dock::stepSprings() {
    // Milliseconds since the last step, in seconds and capped: 16 ms gives 0.016, a 200 ms stall
    // gives 0.05.
    const double dt = std::min(springClock_.restart() / 1000.0, longestStep);
    bool settled = true;
    for (Motion& m : motion_) {
        m.scale.step(dt);
        m.label.step(dt);
        settled = settled && m.scale.settled() && m.label.settled();
    }
    // Once every spring has settled, each is snapped to its target and the ticker stops; the mask
    // is recomputed because it depends on the ticker.
    if (settled) {
        springTicker_->stop();
        for (Motion& m : motion_) {
            m.scale.reset(m.scale.target());
            m.label.reset(m.label.target());
        }
        updateMask();
    }
    update();
}

void Dock::tilesChanged() {
    // All springs are rebuilt for the new count (tabs plus add and settings), since an old index
    // may now mean another tile.
    motion_.assign(tabs_.size() + 2, Motion{});
    retarget(false);
    // The size follows the tab count; place() then recentres the widget in its parent.
    resize(sizeHint());
    updateGeometry();
    place();
    // ObjectReorder tells assistive tools that the children, one per tile, changed.
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void Dock::updateMask() {
    // While nothing is magnified only the dock and its shadow take the pointer, so the page
    // around and above it stays clickable.
    using namespace dockSize;
    // A shrinking tile keeps the whole widget taking the pointer until its springs settle and the
    // ticker stops.
    const bool quiet = !pointer_ && !springTicker_->isActive();
    if (quiet)
        setMask(QRegion(dockRect().adjusted(-shadowRoom, -shadowRoom, shadowRoom, roomBottom)));
    else
        clearMask();
}

void Dock::place() {
    QWidget* parent = parentWidget();
    // A top-level dock or one without a parent is left where it is.
    if (!parent || isWindow()) return;
    const QSize size = sizeHint();
    // Centred across; the top sits so the dock's bottom is bottomGap above the parent's bottom
    // edge, with roomTop above it: a 600-high parent gives y = 600 − 16 − height − roomTop.
    setGeometry((parent->width() - size.width()) / 2,
                parent->height() - bottomGap - dockSize::height - dockSize::roomTop, size.width(),
                size.height());
}

bool Dock::eventFilter(QObject* watched, QEvent* event) {
    // The base result is returned, so the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

bool Dock::event(QEvent* event) {
    switch (event->type()) {
    // The filter moves with the widget: removed from the old parent before the change, installed
    // on the new one after it, then the dock is re-placed.
    case QEvent::ParentAboutToChange:
        if (parentWidget()) parentWidget()->removeEventFilter(this);
        break;
    case QEvent::ParentChange:
        if (parentWidget()) {
            parentWidget()->installEventFilter(this);
            place();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Dock::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const QRect dock = dockRect();
    // Stored relative to the dock's left edge, like tileCenters; outside the dock rectangle, even
    // in the widget's room above it, the pointer counts as absent.
    if (dock.contains(pos.toPoint()))
        setPointer(pos.x() - dock.left());
    else
        setPointer(std::nullopt);
    event->accept();
}

void Dock::leaveEvent(QEvent* event) {
    setPointer(std::nullopt);
    QWidget::leaveEvent(event);
}

void Dock::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a tile is kept; any other press is ignored so it passes on to the
    // parent.
    pressed_ = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
    if (pressed_ < 0) event->ignore();
}

void Dock::mouseReleaseEvent(QMouseEvent* event) {
    // pressed_ is cleared whatever follows, so an old press cannot fire later.
    const int pressed = std::exchange(pressed_, -1);
    if (event->button() != Qt::LeftButton || pressed < 0) {
        event->ignore();
        return;
    }
    // Releasing over another tile, or off every tile, cancels the click.
    if (tileAt(event->position()) == pressed) activate(pressed);
}

void Dock::paintEvent(QPaintEvent*) {
    // Each paint builds a full snapshot for the painter from the current springs and geometry.
    DockPainter::Scene scene;
    scene.dock = dockRect();
    scene.divider = dividerRect();
    scene.width = width();
    scene.font = font();
    const std::vector<Tile> all = tiles();
    for (size_t i = 0; i < all.size(); ++i) {
        const int index = int(i);
        scene.tiles.push_back(
            {all[i], tileFrame(index), tileScale(index), labelOpacity(index), dotRect(index)});
    }
    // drawnBadge_ rather than badge_, so a badge that is fading out is still drawn.
    scene.badge = drawnBadge_;
    // Follows the fade while it runs; otherwise 1 with a badge and 0 without.
    scene.badgeAmount = badgeFade_->state() == QAbstractAnimation::Running
                            ? badgeFade_->currentValue().toDouble()
                            : (badge_ ? 1.0 : 0.0);
    QPainter p(this);
    painter_->paint(p, scene);
}

} // namespace quillet
