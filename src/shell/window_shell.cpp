#include "shell/window_shell.h"
#include "look/fade_in.h"
#include "look/fade_out.h"
#include "look/palette.h"
#include "look/veil.h"
#include "model/settings.h"
#include "model/week_rules.h"
#include "presentation/planner.h"
#include "services/chime.h"
#include "shell/dock.h"
#include "shell/pages.h"
#include "shell/quick_add.h"
#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>

namespace quillet {

namespace {
// The tab switch's cross-fade (spring response 0.25 s, critically damped).
constexpr int pageFadeMs = 250;
// A new page grows from just smaller than its place as it fades in.
constexpr qreal pageStartScale = 0.99;
// The quick-add panel's fade in and out (spring response 0.2 s).
constexpr int panelFadeMs = 200;
} // namespace

WindowShell::WindowShell(Planner& planner, QWidget* parent) : QWidget(parent), planner_(&planner) {
    setAutoFillBackground(true);
    Palette::follow(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, Palette::background());
        setPalette(p);
    });
    // The stored tab; anything outside 0 … 3 restores as Today.
    tab_ = tabFromRaw(Settings::shared().tab()).value_or(Tab::today);
    storeTabLater_ = new QTimer(this);
    storeTabLater_->setSingleShot(true);
    storeTabLater_->setInterval(pageFadeMs);
    connect(storeTabLater_, &QTimer::timeout, this, &WindowShell::storeTab);
    showPage();

    dock_ = new Dock(this);
    dock_->setTabs(shownTabs(false));
    dock_->setTab(tab_);
    connect(dock_, &Dock::tabSelected, this, &WindowShell::setTab);
    connect(dock_, &Dock::addRequested, this, &WindowShell::newItem);
    connect(dock_, &Dock::settingsRequested, this, &WindowShell::settingsRequested);

    setState(planner.state());
    connect(&planner, &Planner::stateChanged, this, &WindowShell::setState);
    connect(&planner, &Planner::bloomRequested, this, [] { Chime::shared().play(true); });
}

void WindowShell::updateDock() {
    dock_->setTabs(shownTabs(state_.dailyOn));
    dock_->setTab(tab_);
    dock_->setAddTitle(tab_ == Tab::daily ? QStringLiteral("New Daily")
                                          : QStringLiteral("New Task"));
    std::optional<DockBadge> badge;
    if (state_.dailyBadge)
        badge = state_.dailyBadge->isAllDone()
                    ? DockBadge::allDoneToday()
                    : DockBadge::leftToday(int(state_.dailyBadge->leftCount()));
    dock_->setDailyBadge(badge);
    dock_->raise();
    if (quickAdd_) quickAdd_->raise();
}

void WindowShell::adopt(TabPage* page) {
    connect(page, &TabPage::chimeRequested, this, [](bool bloom) { Chime::shared().play(bloom); });
    connect(page, &TabPage::newItemRequested, this, &WindowShell::newItem);
    connect(page, &TabPage::spreadWeekRequested, planner_, &Planner::spreadWeek);
    connect(page, &TabPage::replanWeekRequested, planner_, &Planner::replanWeek);
}

void WindowShell::setState(const ShellState& state) {
    const bool firstState = !shown_;
    const bool dailyOnChangedNow = firstState || state.dailyOn != state_.dailyOn;
    state_ = state;
    shown_ = true;
    if (dailyOnChangedNow) dailyOnChanged(state_.dailyOn);
    updateDock();
    if (ModelContext* context = planner_->context()) page_->setState(state_, *context);
    const bool hasUnplanned = hasUnplannedTasks(state_.tasks);
    if (firstState || hasUnplanned != hadUnplanned_) {
        hadUnplanned_ = hasUnplanned;
        emit focusedValuesChanged();
    }
}

void WindowShell::setTab(Tab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    // The settings file is written once the new page is on screen: its flush to disk never holds
    // up the first frame.
    storeTabLater_->start();
    // A page that replaces one still fading in carries on from how far that one had come, so
    // the screen doesn't drop back to the bare background.
    const qreal shownBefore = pageVeil_ && pageVeil_->isVisible() ? pageVeil_->progress() : 0;
    showPage();
    // The new page replaces the old one at once, fades in from the background and grows into
    // place.
    pageVeil_ =
        unveil(page_, Palette::background(), pageFadeMs, pageStartScale, shownBefore, &pageFrame_);
    updateDock();
    emit focusedValuesChanged();
}

WindowShell::~WindowShell() {
    if (storeTabLater_->isActive()) storeTab();
}

void WindowShell::storeTab() {
    storeTabLater_->stop();
    Settings::shared().setTab(rawValue(tab_));
}

void WindowShell::showPage() {
    // The Overview and the Daily tab show what lies before the recent days (earlier weeks,
    // streaks): the store's history, if still on its way, is waited for.
    if (tab_ == Tab::overview || tab_ == Tab::daily) planner_->finishLoading();
    // Each visit starts afresh (scroll position, selection, the week shown); the page left goes.
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    page_ = makePage(tab_, this);
    adopt(page_);
    page_->setGeometry(rect());
    if (shown_ && planner_->context()) page_->setState(state_, *planner_->context());
    page_->show();
    page_->lower(); // under the dock and the quick-add panel
}

FocusedValues WindowShell::focusedValues() {
    FocusedValues values;
    values.tab = tab_;
    values.setTab = [this](Tab tab) { setTab(tab); };
    values.newTask =
        ShellAction{tab_ == Tab::daily ? QStringLiteral("New Daily") : QStringLiteral("New Task"),
                    [this] { newItem(); }};
    if (hasUnplannedTasks(state_.tasks))
        values.spreadWeek = ShellAction{QString(), [this] { planner_->spreadWeek(); }};
    values.replanWeek = ShellAction{QString(), [this] { planner_->replanWeek(); }};
    return values;
}

void WindowShell::newItem() {
    if (tab_ == Tab::daily) {
        ++addDaily_;
        page_->addRequested();
        return;
    }
    if (adding_) return;
    adding_ = true;
    quickAdd_ = new QuickAdd(
        state_.today, state_.weekStart, tab_ == Tab::week,
        [this](const QString& title, qint64 priority, const std::optional<QDateTime>& day) {
            planner_->addTask(title, priority, day);
        },
        [this] { closeQuickAdd(); }, this);
    layoutOverlays();
    quickAdd_->show();
    fadeIn(quickAdd_, panelFadeMs);
    quickAdd_->raise();
    emit addingChanged(true);
}

void WindowShell::closeQuickAdd() {
    if (!adding_) return;
    adding_ = false;
    // The panel fades out on its own; the shell is done with it now.
    if (quickAdd_) fadeOutAndDelete(std::exchange(quickAdd_, nullptr), panelFadeMs);
    // The page's keys work again at once (the Today list's arrows and space).
    if (page_) page_->setFocus(Qt::OtherFocusReason);
    emit addingChanged(false);
}

void WindowShell::dailyOnChanged(bool dailyOn) {
    if (!dailyOn && tab_ == Tab::daily) setTab(Tab::today);
}

void WindowShell::mousePressEvent(QMouseEvent* event) {
    // Dragging the empty background moves the window, once the pointer has gone far enough for
    // a drag: a plain click does nothing (a move started at the press would swallow it).
    if (event->button() == Qt::LeftButton) {
        movePressedAt_ = event->globalPosition().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowShell::mouseMoveEvent(QMouseEvent* event) {
    if (!movePressedAt_ || !(event->buttons() & Qt::LeftButton)) {
        movePressedAt_.reset();
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint travel = event->globalPosition().toPoint() - *movePressedAt_;
    if (travel.manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) return;
    // The window manager takes the pointer from here, and no release comes back.
    movePressedAt_.reset();
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
    emit windowMoveStarted();
}

void WindowShell::mouseReleaseEvent(QMouseEvent* event) {
    movePressedAt_.reset();
    QWidget::mouseReleaseEvent(event);
}

void WindowShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutOverlays();
}

void WindowShell::layoutOverlays() {
    if (page_) page_->setGeometry(rect());
    if (quickAdd_) {
        quickAdd_->setGeometry(rect());
        quickAdd_->raise();
    }
}

} // namespace quillet
