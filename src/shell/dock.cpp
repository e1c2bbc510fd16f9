#include "shell/dock.h"
#include "look/palette.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
#include <QHash>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

// The icons live in the UI library's resources; a static library needs them pulled in by name.
static void loadDockIcons() {
    Q_INIT_RESOURCE(resources);
}

namespace quillet {

namespace {

// Layout of the dock, in points.
constexpr double tileSize = 42;
constexpr double tileRadius = 11;
constexpr double spacing = 14;
constexpr double padSide = 14;
constexpr double padTop = 10;
constexpr double padBottom = 6;
constexpr double dotGap = 5;
constexpr double dotSize = 4;
constexpr double step = tileSize + spacing;
constexpr double dividerHeight = 30;
constexpr double dividerPadBelow = 13;
constexpr double dockRadius = 24;
constexpr int dockHeight = int(padTop + tileSize + dotGap + dotSize + padBottom); // 67
constexpr double glyphSize = 20;                                                  // 17 pt glyph
// Room in the widget around the dock: magnified tiles and labels above, the shadow around.
constexpr int roomSide = 64;
constexpr int roomTop = 52;
constexpr int roomBottom = 14;
constexpr int shadowRoom = 12;

constexpr double maxMagnification = 0.38;
constexpr double reach = 120;
constexpr double labelReach = 28;

const QColor badgeGreen = QColor::fromRgb(40, 200, 64);
const QColor badgeRed = QColor::fromRgb(255, 59, 48);

// Padding, the tiles with a spacing after each but the last, and the 1-point divider with a
// spacing on each side.
int dockWidth(int tabCount) {
    return int(2 * padSide + (tabCount + 2) * step + 1);
}

// The pointer's spring: response 0.22 s, damping fraction 0.75 (unit mass).
constexpr double springResponse = 0.22;
constexpr double springDamping = 0.75;
const double springStiffness = std::pow(2 * std::numbers::pi / springResponse, 2);
const double springFriction = 4 * std::numbers::pi * springDamping / springResponse;

// Advances x (with velocity v) towards `target` by dt seconds.
void springStep(double& x, double& v, double target, double dt) {
    constexpr double substep = 0.002;
    while (dt > 0) {
        const double h = std::min(dt, substep);
        v += (-springStiffness * (x - target) - springFriction * v) * h;
        x += v * h;
        dt -= h;
    }
}

bool springSettled(double x, double v, double target) {
    return std::abs(x - target) < 1e-4 && std::abs(v) < 1e-3;
}

QString keyText(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}

QString iconFile(const QString& symbol) {
    static const QHash<QString, QString> files{
        {QStringLiteral("sun.max.fill"), QStringLiteral(":/icons/dock-sun.svg")},
        {QStringLiteral("calendar"), QStringLiteral(":/icons/dock-calendar.svg")},
        {QStringLiteral("chart.bar.fill"), QStringLiteral(":/icons/dock-chart.svg")},
        {QStringLiteral("repeat"), QStringLiteral(":/icons/dock-repeat.svg")},
        {QStringLiteral("plus"), QStringLiteral(":/icons/dock-plus.svg")},
        {QStringLiteral("gearshape.fill"), QStringLiteral(":/icons/dock-gear.svg")},
        {QStringLiteral("checkmark"), QStringLiteral(":/icons/dock-check.svg")},
    };
    return files.value(symbol);
}

// Three box blurs of the alpha channel, close to a Gaussian of deviation `sigma` pixels.
void blurAlpha(QImage& image, int sigma) {
    if (sigma < 1) return;
    const int w = image.width(), h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    auto pass = [&](auto at, int count, int length) {
        for (int c = 0; c < count; ++c) {
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = at(c, i);
            int sum = 0;
            const int window = 2 * sigma + 1;
            for (int i = -sigma; i <= sigma; ++i)
                sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
            for (int i = 0; i < length; ++i) {
                at(c, i) = uchar(sum / window);
                const int out = i - sigma, in = i + sigma + 1;
                if (out >= 0) sum -= line[size_t(out)];
                if (in < length) sum += line[size_t(in)];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass([&](int y, int x) -> uchar& { return image.scanLine(y)[x]; }, h, w);
        pass([&](int x, int y) -> uchar& { return image.scanLine(y)[x]; }, w, h);
    }
}

} // namespace

double dockScale(std::optional<double> pointer, double center) {
    if (!pointer) return 1;
    const double d = std::min(std::abs(*pointer - center) / reach, 1.0);
    return 1 + maxMagnification * (std::cos(d * std::numbers::pi) + 1) / 2;
}

bool dockShowsLabel(std::optional<double> pointer, double center) {
    return pointer && std::abs(*pointer - center) < labelReach;
}

double dockLabelOffset(double scale) {
    return tileSize - tileSize * scale - 34;
}

// Painting helpers with their caches: coloured glyphs and blurred shadow shapes.
class Dock::Drawing {
public:
    void clearGlyphs() { glyphs_.clear(); }

    void drawGlyph(QPainter& p, const QString& symbol, const QRectF& box, const QColor& colour) {
        const QString key = symbol + QLatin1Char('|') + colour.name(QColor::HexRgb);
        auto it = glyphs_.find(key);
        if (it == glyphs_.end()) {
            QFile file(iconFile(symbol));
            QByteArray svg;
            if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
            svg.replace("#000000", colour.name(QColor::HexRgb).toLatin1());
            it = glyphs_.insert(key, std::make_shared<QSvgRenderer>(svg));
        }
        if ((*it)->isValid()) (*it)->render(&p, box);
    }

    // A soft shadow of a rounded rectangle (radius `corner`), blurred by `blur` points and moved
    // by `offset`, in black at `opacity`.
    void drawShadow(QPainter& p, const QRectF& rect, double corner, double blur,
                    const QPointF& offset, double opacity) {
        const qreal dpr = p.device()->devicePixelRatioF();
        const int margin = int(std::ceil(blur * 1.5)) + 2;
        const QString key = QStringLiteral("%1x%2r%3b%4d%5")
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(corner)
                                .arg(blur)
                                .arg(dpr);
        auto it = shadows_.find(key);
        if (it == shadows_.end()) {
            const QSize size(int(std::ceil((rect.width() + 2 * margin) * dpr)),
                             int(std::ceil((rect.height() + 2 * margin) * dpr)));
            QImage image(size, QImage::Format_Alpha8);
            image.fill(0);
            {
                QPainter ip(&image);
                ip.setRenderHint(QPainter::Antialiasing);
                ip.scale(dpr, dpr);
                QPainterPath shape;
                shape.addRoundedRect(QRectF(margin, margin, rect.width(), rect.height()), corner,
                                     corner);
                ip.fillPath(shape, Qt::black);
            }
            blurAlpha(image, int(std::lround(blur / 2 * dpr)));
            image.setDevicePixelRatio(dpr);
            it = shadows_.insert(key, image);
        }
        p.save();
        p.setOpacity(p.opacity() * opacity);
        p.drawImage(rect.topLeft() + offset - QPointF(margin, margin), *it);
        p.restore();
    }

private:
    QHash<QString, std::shared_ptr<QSvgRenderer>> glyphs_;
    QHash<QString, QImage> shadows_;
};

namespace {

// One tile of the dock for assistive technology: a button named by the tile's title.
class DockTileAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DockTileAccessible(Dock* dock, int index) : dock_(dock), index_(index) {}

    bool isValid() const override { return dock_ && index_ < int(dock_->tiles().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return dock_ ? dock_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return dock_ ? QAccessible::queryAccessibleInterface(dock_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const Dock::Tile tile = dock_->tiles()[size_t(index_)];
        switch (t) {
        case QAccessible::Name:
            return tile.title;
        case QAccessible::Value:
            return Dock::accessibleValueFor(tile.badge);
        case QAccessible::Help:
            return Dock::toolTipFor(tile);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = dock_->tileFrame(index_).toAlignedRect();
        return QRect(dock_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) s.invalid = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) dock_->activate(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<Dock> dock_;
    int index_;
};

class DockAccessible : public QAccessibleWidget {
public:
    explicit DockAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ToolBar) {}
    ~DockAccessible() override {
        for (QAccessible::Id id : std::as_const(tiles_))
            QAccessible::deleteAccessibleInterface(id);
    }

    Dock* dock() const { return static_cast<Dock*>(widget()); }

    int childCount() const override { return int(dock()->tiles().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto it = tiles_.find(index);
        if (it == tiles_.end()) {
            auto* tile = new DockTileAccessible(dock(), index);
            it = tiles_.insert(index, QAccessible::registerAccessibleInterface(tile));
        }
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = tiles_.cbegin(); it != tiles_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return child(dock()->tileAt(dock()->mapFromGlobal(QPoint(x, y))));
    }

private:
    mutable QHash<int, QAccessible::Id> tiles_;
};

QAccessibleInterface* dockAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("quillet::Dock") && object && object->isWidgetType())
        return new DockAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

Dock::Dock(QWidget* parent)
    : QWidget(parent), addTitle_(QStringLiteral("New Task")),
      drawing_(std::make_unique<Drawing>()) {
    static const bool factoryInstalled = (QAccessible::installFactory(dockAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    static const bool iconsLoaded = (loadDockIcons(), true);
    Q_UNUSED(iconsLoaded);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);

    springTicker_ = new QTimer(this);
    springTicker_->setTimerType(Qt::PreciseTimer);
    springTicker_->setInterval(16);
    connect(springTicker_, &QTimer::timeout, this, &Dock::stepSprings);

    badgeFade_ = new QVariantAnimation(this);
    badgeFade_->setDuration(220);
    badgeFade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(badgeFade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(badgeFade_, &QVariantAnimation::finished, this, [this] {
        if (!badge_) drawnBadge_.reset();
        update();
    });

    Palette::follow(this, [this] {
        drawing_->clearGlyphs();
        update();
    });
    setTabs(shownTabs(false));
    if (parent) parent->installEventFilter(this);
}

Dock::~Dock() = default;

void Dock::setTabs(const std::vector<Tab>& tabs) {
    if (tabs == tabs_) return;
    tabs_ = tabs;
    tilesChanged();
}

void Dock::setTab(Tab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    update();
}

void Dock::setDailyBadge(std::optional<DockBadge> badge) {
    if (badge == badge_) return;
    const bool wasShown = badge_.has_value();
    badge_ = badge;
    if (badge) drawnBadge_ = badge;
    if (wasShown != badge.has_value()) {
        // The badge grows in from nothing (or shrinks away) with a fade.
        const double from = badgeFade_->state() == QAbstractAnimation::Running
                                ? badgeFade_->currentValue().toDouble()
                                : (wasShown ? 1.0 : 0.0);
        badgeFade_->stop();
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
        tile.shortcut = keyText(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(i))));
        tile.active = tab == tab_;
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
    std::vector<double> centers;
    for (int i = 0; i < tabCount; ++i)
        centers.push_back(padSide + tileSize / 2 + i * step);
    // The divider (1 point wide) sits between the tabs and the add tile.
    const double afterDivider = padSide + tabCount * step + 1 + spacing;
    centers.push_back(afterDivider + tileSize / 2);
    centers.push_back(afterDivider + step + tileSize / 2);
    return centers;
}

QString Dock::toolTipFor(const Tile& tile) {
    return tr("%1 (%2)").arg(tile.title, tile.shortcut);
}

QString Dock::accessibleValueFor(const std::optional<DockBadge>& badge) {
    if (!badge) return QString();
    if (badge->allDone) return QStringLiteral("All done today");
    return QString::number(badge->left) + QStringLiteral(" left today");
}

QRect Dock::dockRect() const {
    return QRect(roomSide, roomTop, dockWidth(int(tabs_.size())), dockHeight);
}

QRectF Dock::tileFrame(int index) const {
    const std::vector<double> centers = tileCenters(int(tabs_.size()));
    if (index < 0 || index >= int(centers.size())) return {};
    const QRect dock = dockRect();
    return QRectF(dock.left() + centers[size_t(index)] - tileSize / 2, dock.top() + padTop,
                  tileSize, tileSize);
}

double Dock::tileScale(int index) const {
    if (index < 0 || index >= int(motion_.size())) return 1;
    return motion_[size_t(index)].scale;
}

double Dock::labelOpacity(int index) const {
    if (index < 0 || index >= int(motion_.size())) return 0;
    return std::clamp(motion_[size_t(index)].label, 0.0, 1.0);
}

bool Dock::labelShown(int index) const {
    return index >= 0 && index < int(motion_.size()) && motion_[size_t(index)].labelTo > 0.5;
}

namespace {
QRectF scaledAboutBottom(const QRectF& frame, double scale) {
    const double side = frame.width() * scale;
    return QRectF(frame.center().x() - side / 2, frame.bottom() - side, side, side);
}
} // namespace

int Dock::tileAt(const QPointF& pos) const {
    const int count = int(tabs_.size()) + 2;
    // Later tiles are drawn over earlier ones, so they are hit first.
    for (int i = count - 1; i >= 0; --i) {
        const QRectF frame = tileFrame(i);
        const QRectF column(frame.left(), frame.top(), tileSize, tileSize + dotGap + dotSize);
        if (column.contains(pos) || scaledAboutBottom(frame, tileScale(i)).contains(pos)) return i;
    }
    return -1;
}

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
    return QSize(dockWidth(int(tabs_.size())) + 2 * roomSide, roomTop + dockHeight + roomBottom);
}

void Dock::setPointer(std::optional<double> pointer) {
    if (pointer == pointer_) return;
    pointer_ = pointer;
    retarget(true);
}

void Dock::retarget(bool animated) {
    const std::vector<double> centers = tileCenters(int(tabs_.size()));
    motion_.resize(centers.size());
    for (size_t i = 0; i < centers.size(); ++i) {
        Motion& m = motion_[i];
        m.scaleTo = dockScale(pointer_, centers[i]);
        m.labelTo = dockShowsLabel(pointer_, centers[i]) ? 1 : 0;
        if (!animated) m = Motion{m.scaleTo, 0, m.scaleTo, m.labelTo, 0, m.labelTo};
    }
    // The springs keep their speed when the pointer moves on, so the tiles follow it smoothly.
    if (animated && !springTicker_->isActive()) {
        springClock_.start();
        springTicker_->start();
    } else if (!animated) {
        springTicker_->stop();
    }
    updateMask();
    update();
}

void Dock::stepSprings() {
    const double dt = std::min(springClock_.restart() / 1000.0, 0.05);
    bool settled = true;
    for (Motion& m : motion_) {
        springStep(m.scale, m.scaleVelocity, m.scaleTo, dt);
        springStep(m.label, m.labelVelocity, m.labelTo, dt);
        settled = settled && springSettled(m.scale, m.scaleVelocity, m.scaleTo) &&
                  springSettled(m.label, m.labelVelocity, m.labelTo);
    }
    if (settled) {
        springTicker_->stop();
        for (Motion& m : motion_)
            m = Motion{m.scaleTo, 0, m.scaleTo, m.labelTo, 0, m.labelTo};
        updateMask();
    }
    update();
}

void Dock::tilesChanged() {
    motion_.assign(tabs_.size() + 2, Motion{});
    retarget(false);
    resize(sizeHint());
    updateGeometry();
    place();
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void Dock::updateMask() {
    // While nothing is magnified only the dock and its shadow take the pointer, so the page
    // around and above it stays clickable.
    const bool quiet = !pointer_ && !springTicker_->isActive();
    if (quiet)
        setMask(QRegion(dockRect().adjusted(-shadowRoom, -shadowRoom, shadowRoom, roomBottom)));
    else
        clearMask();
}

void Dock::place() {
    QWidget* parent = parentWidget();
    if (!parent || isWindow()) return;
    const QSize size = sizeHint();
    setGeometry((parent->width() - size.width()) / 2,
                parent->height() - bottomGap - dockHeight - roomTop, size.width(), size.height());
}

bool Dock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

bool Dock::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentAboutToChange:
        if (parentWidget()) parentWidget()->removeEventFilter(this);
        break;
    case QEvent::ParentChange:
        if (parentWidget()) {
            parentWidget()->installEventFilter(this);
            place();
        }
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = tileAt(help->pos());
        if (index >= 0) {
            const QRect area =
                scaledAboutBottom(tileFrame(index), tileScale(index)).toAlignedRect();
            QToolTip::showText(help->globalPos(), toolTipFor(tiles()[size_t(index)]), this, area);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void Dock::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const QRect dock = dockRect();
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
    pressed_ = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
    if (pressed_ < 0) event->ignore();
}

void Dock::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = std::exchange(pressed_, -1);
    if (event->button() != Qt::LeftButton || pressed < 0) {
        event->ignore();
        return;
    }
    if (tileAt(event->position()) == pressed) activate(pressed);
}

void Dock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = Palette::isDark();
    const QRectF dock = dockRect();
    const std::vector<Tile> all = tiles();
    const int tabCount = int(tabs_.size());

    // The dock's floating background (a frosted panel).
    drawing_->drawShadow(p, dock, dockRadius, 10, QPointF(0, 4), dark ? 0.45 : 0.14);
    QPainterPath panel;
    panel.addRoundedRect(dock.adjusted(0.5, 0.5, -0.5, -0.5), dockRadius, dockRadius);
    QColor panelFill = Palette::card();
    panelFill.setAlphaF(0.94f);
    p.fillPath(panel, panelFill);
    p.setPen(QPen(dark ? QColor(255, 255, 255, 24) : Palette::hairline(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(panel);

    // The divider between the tabs and the add tile.
    p.fillRect(
        QRectF(dock.left() + padSide + tabCount * step,
               dock.top() + padTop + tileSize + dotGap + dotSize - dividerPadBelow - dividerHeight,
               1, dividerHeight),
        Palette::hairline());

    // The indicator dots stay in place under the tiles.
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i].active) continue;
        const QRectF frame = tileFrame(int(i));
        QColor dot = Palette::ink();
        dot.setAlphaF(0.55f);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(
            QRectF(frame.center().x() - dotSize / 2, frame.bottom() + dotGap, dotSize, dotSize));
    }

    const double badgeAmount = badgeFade_->state() == QAbstractAnimation::Running
                                   ? badgeFade_->currentValue().toDouble()
                                   : (badge_ ? 1.0 : 0.0);

    for (size_t i = 0; i < all.size(); ++i) {
        const Tile& tile = all[i];
        const QRectF frame = tileFrame(int(i));
        const double scale = tileScale(int(i));
        p.save();
        // Magnified about the tile's bottom edge: it grows upwards and sideways.
        p.translate(frame.center().x(), frame.bottom());
        p.scale(scale, scale);
        p.translate(-frame.center().x(), -frame.bottom());

        drawing_->drawShadow(p, frame, tileRadius, 6, QPointF(0, 3), tile.active ? 0.18 : 0.06);
        QPainterPath shape;
        shape.addRoundedRect(frame, tileRadius, tileRadius);
        if (tile.active) {
            QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
            gradient.setColorAt(0, Palette::accent().lighter(118));
            gradient.setColorAt(1, Palette::accent());
            p.fillPath(shape, gradient);
        } else {
            p.fillPath(shape, Palette::card());
            QPainterPath border;
            border.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), tileRadius - 0.5,
                                  tileRadius - 0.5);
            p.setPen(QPen(Palette::hairline(), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(border);
        }
        const QRectF glyph(frame.center().x() - glyphSize / 2, frame.center().y() - glyphSize / 2,
                           glyphSize, glyphSize);
        if (tile.active) {
            drawing_->drawGlyph(p, tile.symbol, glyph, Qt::white);
        } else {
            p.setOpacity(0.75);
            drawing_->drawGlyph(p, tile.symbol, glyph, Palette::ink());
            p.setOpacity(1);
        }

        const bool dailyTile = tile.tab == Tab::daily;
        if (dailyTile && drawnBadge_ && badgeAmount > 0) {
            const DockBadge badge = *drawnBadge_;
            QFont countFont = font();
            countFont.setPixelSize(10);
            countFont.setWeight(QFont::Bold);
            const QString count = QLocale().toString(badge.left);
            const double height = 18;
            const double width =
                badge.allDone
                    ? 18
                    : std::max(18.0, QFontMetricsF(countFont).horizontalAdvance(count) + 10);
            // Over the top-trailing corner, moved 6 points right and up.
            const QRectF area(frame.right() + 6 - width, frame.top() - 6, width, height);
            p.save();
            p.translate(area.center());
            p.scale(std::max(badgeAmount, 0.00001), std::max(badgeAmount, 0.00001));
            p.translate(-area.center());
            p.setOpacity(std::clamp(badgeAmount, 0.0, 1.0));
            drawing_->drawShadow(p, area, height / 2, 2, QPointF(0, 1), 0.25);
            QPainterPath pill;
            pill.addRoundedRect(area, height / 2, height / 2);
            p.fillPath(pill, badge.allDone ? badgeGreen : badgeRed);
            if (badge.allDone) {
                drawing_->drawGlyph(p, QStringLiteral("checkmark"),
                                    QRectF(area.center() - QPointF(5, 5), QSizeF(10, 10)),
                                    Qt::white);
            } else {
                p.setFont(countFont);
                p.setPen(Qt::white);
                p.drawText(area, Qt::AlignCenter, count);
            }
            QPainterPath ring;
            ring.addRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), height / 2 - 0.75,
                                height / 2 - 0.75);
            p.setPen(QPen(Palette::background(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawPath(ring);
            p.restore();
        }
        p.restore();
    }

    // Hover labels float above everything, unmagnified.
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Medium);
    QFont keyFont = font();
    keyFont.setPixelSize(11);
    keyFont.setWeight(QFont::Medium);
    const QFontMetricsF titleMetrics(titleFont), keyMetrics(keyFont);
    for (size_t i = 0; i < all.size(); ++i) {
        const double opacity = labelOpacity(int(i));
        if (opacity <= 0.001) continue;
        const Tile& tile = all[i];
        const QRectF frame = tileFrame(int(i));
        const double titleWidth = titleMetrics.horizontalAdvance(tile.title);
        const double keyWidth = keyMetrics.horizontalAdvance(tile.shortcut);
        const double width = 10 + titleWidth + 6 + keyWidth + 10;
        const double height = 5 + std::max(titleMetrics.height(), keyMetrics.height()) + 5;
        double left = frame.center().x() - width / 2;
        left = std::clamp(left, 2.0, std::max(2.0, double(this->width()) - width - 2));
        const double top = frame.top() + dockLabelOffset(tileScale(int(i))) + 4 * (1 - opacity);
        const QRectF label(left, top, width, height);
        p.save();
        p.setOpacity(opacity);
        drawing_->drawShadow(p, label, height / 2, 4, QPointF(0, 2), dark ? 0.4 : 0.12);
        QPainterPath capsule;
        capsule.addRoundedRect(label.adjusted(0.5, 0.5, -0.5, -0.5), height / 2 - 0.5,
                               height / 2 - 0.5);
        p.fillPath(capsule, panelFill);
        p.setPen(QPen(dark ? QColor(255, 255, 255, 24) : Palette::hairline(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(capsule);
        p.setFont(titleFont);
        p.setPen(Palette::ink());
        p.drawText(QRectF(left + 10, top, titleWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter,
                   tile.title);
        p.setFont(keyFont);
        p.setPen(Palette::inkSecondary());
        p.drawText(QRectF(left + 10 + titleWidth + 6, top, keyWidth + 1, height),
                   Qt::AlignLeft | Qt::AlignVCenter, tile.shortcut);
        p.restore();
    }
}

} // namespace quillet
