#include "views/insight/overview_view.h"
#include "look/page_header.h"
#include "look/palette.h"
#include "look/smooth_spring.h"
#include "look/soft_shadow.h"
#include "views/insight/by_day_chart.h"
#include "views/insight/card.h"
#include "views/insight/completion_card.h"
#include "views/insight/stat.h"
#include "views/insight/week_switcher.h"
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Week changes move with the smooth spring (response 0.5 s); coming on screen with the slower
// one of response 0.6 s: the same critically damped curve stretched by 6/5.
constexpr int weekSpring = smoothSpringDuration;
constexpr int appearSpring = smoothSpringDuration * 6 / 5;

constexpr int rowSpacing = 16;
constexpr int gridSpacing = 12;
constexpr int statsCardWidth = 380;
constexpr int sidePadding = 40;
constexpr int bottomPadding = 24 + 80;
constexpr int maxContentWidth = 1020;

// The scrolled content: it draws the cards' shadows under them.
class PageContent : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { Card::paintShadows(this, shadow_); }
    // The cards take new sizes only with the page; older shadows are not drawn again.
    void resizeEvent(QResizeEvent*) override { shadow_.clear(); }

private:
    SoftShadow shadow_;
};

} // namespace

OverviewView::OverviewView(QWidget* parent)
    : TabPage(parent), scroll_(new QScrollArea),
      header_(new PageHeader(QStringLiteral("Overview"), QStringLiteral("How your week is going"))),
      switcher_(new WeekSwitcher([this](int delta) { move(delta); })),
      completion_(new CompletionCard), chart_(new ByDayChart) {
    auto* content = new PageContent;
    auto* column = new QWidget(content);
    column->setMaximumWidth(maxContentWidth);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(sidePadding, 0, sidePadding, bottomPadding);
    rows->setSpacing(rowSpacing);
    rows->addWidget(header_);
    rows->addWidget(switcher_);
    rows->addWidget(buildCardsRow());
    rows->addWidget(new Card(chart_));
    rows->addStretch(1);

    // Centred, at most maxContentWidth wide.
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);

    scroll_->setWidget(content);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    Palette::follow(this, [this] {
        QPalette p = scroll_->viewport()->palette();
        p.setColor(QPalette::Window, Palette::background());
        p.setColor(QPalette::Base, Palette::background());
        scroll_->viewport()->setPalette(p);
        scroll_->viewport()->setAutoFillBackground(true);
    });
}

QWidget* OverviewView::buildCardsRow() {
    auto* grid = new QWidget;
    auto* cells = new QGridLayout;
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(gridSpacing);
    cells->setVerticalSpacing(gridSpacing);
    for (int i = 0; i < int(stats_.size()); ++i) {
        stats_[size_t(i)] = new Stat;
        cells->addWidget(stats_[size_t(i)], i / 2, i % 2, Qt::AlignCenter);
    }
    // The grid keeps its natural size, centred in the card.
    auto* centred = new QHBoxLayout(grid);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    centred->addLayout(cells);
    centred->addStretch(1);
    auto* statsCard = new Card(grid);
    statsCard->setFixedWidth(statsCardWidth);

    auto* row = new QWidget;
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(rowSpacing);
    cards->addWidget(new Card(completion_), 1, Qt::AlignTop);
    cards->addWidget(statsCard, 0, Qt::AlignTop);
    return row;
}

void OverviewView::setState(const ShellState& state, ModelContext&) {
    tasks_ = state.tasks;
    today_ = state.today;
    weekStart_ = state.weekStart;
    recompute(weekSpring);
}

void OverviewView::move(int delta) {
    const int offset = std::min(0, offset_ + delta);
    if (offset == offset_) return;
    offset_ = offset;
    recompute(weekSpring);
}

void OverviewView::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    render(appearSpring);
}

void OverviewView::showEvent(QShowEvent* event) {
    TabPage::showEvent(event);
    // A window coming back from being minimised is not the page coming on screen.
    if (event->spontaneous()) return;
    // The page rises to its values from its first frame on: it counts as on screen once that
    // frame is drawn. The window draws on an update request, posted at low priority; this
    // event, posted lower still, comes after it.
    appearPending_ = true;
    QCoreApplication::postEvent(this, new QEvent(appearEvent()), Qt::LowEventPriority - 1);
}

void OverviewView::hideEvent(QHideEvent* event) {
    TabPage::hideEvent(event);
    if (event->spontaneous()) return;
    appearPending_ = false;
    setShown(false);
}

bool OverviewView::event(QEvent* event) {
    if (event->type() == appearEvent()) {
        if (appearPending_ && isVisible()) setShown(true);
        appearPending_ = false;
        return true;
    }
    return TabPage::event(event);
}

QEvent::Type OverviewView::appearEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void OverviewView::recompute(int duration) {
    if (!today_.isValid()) return; // nothing to show before the first state
    figures_ = overviewFigures(tasks_, today_, offset_, weekStart_);
    render(duration);
}

void OverviewView::render(int duration) {
    if (!today_.isValid()) return;
    const OverviewFigures& f = figures_;
    switcher_->set(weekTitle(f.offset, f.shownWeek), f.shownWeek, f.canGoBack, f.canGoForward);
    completion_->set(progress(), countText(f.shownStats), duration);
    stat(0, 0)->set(averagePriorityText(f.shownStats), QStringLiteral("Avg priority done"));
    stat(0, 1)->set(deltaText(f.shownStats, f.previousStats), QStringLiteral("vs. last week"));
    stat(1, 0)->set(QString::number(f.streak.current), streakLabel(f.streak.current));
    stat(1, 1)->set(QString::number(f.streak.best), QStringLiteral("Best streak"));
    stat(2, 0)->set(followUpsClosedText(f.shownStats), QStringLiteral("Follow-ups closed"));
    stat(2, 1)->set(QString::number(f.shownStats.followUpsWaiting),
                    QStringLiteral("Still waiting"));
    chart_->set(f.perDay, shown_, duration);
}

} // namespace quillet
