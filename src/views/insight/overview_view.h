#pragma once
#include "presentation/overview_figures.h"
#include "views/tab_page.h"
#include <QEvent>
#include <array>

class QScrollArea;

namespace quillet {

class ByDayChart;
class CompletionCard;
class PageHeader;
class Stat;
class WeekSwitcher;

// The Overview tab: the statistics of one planning week at a time (completion, a grid of six
// numbers, the by-day chart) with a switcher that pages back through earlier weeks. It keeps
// only the week offset and whether it is on screen; everything else is derived anew from the
// task list on every state and every move. While off screen the percentage, the ring and the
// bars read 0; coming on screen they rise to their values.
class OverviewView : public TabPage {
    Q_OBJECT
public:
    explicit OverviewView(QWidget* parent = nullptr);

    void setState(const ShellState& state, ModelContext& context) override;

    // The shown week relative to the current one (0 this week, -1 last week …).
    int offset() const { return offset_; }
    // Pages by `delta` weeks; the offset never rises above 0.
    void move(int delta);
    // Whether the page is on screen: from just after its first frame after a show until it is
    // hidden.
    bool isShown() const { return shown_; }
    void setShown(bool shown);

    const OverviewFigures& figures() const { return figures_; }
    // What the completion card is heading for: finished / planned while on screen, else 0.
    double progress() const { return figures_.progress(shown_); }

    PageHeader* header() const { return header_; }
    WeekSwitcher* switcher() const { return switcher_; }
    CompletionCard* completion() const { return completion_; }
    // The statistics grid, row 0 … 2, column 0 … 1.
    Stat* stat(int row, int column) const { return stats_[size_t(row * 2 + column)]; }
    ByDayChart* chart() const { return chart_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static QEvent::Type appearEvent();
    // Derives the figures again and moves the page to them over `duration` ms.
    void recompute(int duration);
    void render(int duration);
    QWidget* buildCardsRow();

    TaskList tasks_;
    QDateTime today_;
    int weekStart_ = 1;
    int offset_ = 0;
    bool shown_ = false;
    bool appearPending_ = false; // shown, its first frame not drawn yet
    OverviewFigures figures_;

    QScrollArea* scroll_;
    PageHeader* header_;
    WeekSwitcher* switcher_;
    CompletionCard* completion_;
    std::array<Stat*, 6> stats_{};
    ByDayChart* chart_;
};

} // namespace quillet
