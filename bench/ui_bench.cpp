// Times the pages over a store of each size named on the command line (five-year by default:
// 15,000 tasks, 10 dailies and 18,000 checks; or 50k: 50,000 tasks, 30 dailies, 60,000 checks),
// ending today: building each page for the current week as a tab visit does, and its own
// interactions (for Today: from one record change to the page showing it). Offscreen; each
// figure includes laying out and painting the page once.
#include "bench_timing.h"
#include "five_year_store.h"
#include "model/calendar.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "presentation/planner.h"
#include "shell/window_shell.h"
#include "views/insight/overview_view.h"
#include "views/plan/day_column.h"
#include "views/plan/today_list.h"
#include "views/plan/today_view.h"
#include "views/plan/week_view.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quillet;
using bench::median;
using bench::medianMs;
using bench::report;

namespace {

void benchOverview(const ShellState& state, ModelContext& context) {
    const double build = medianMs(
        [&] {
            OverviewView page;
            page.resize(1180, 780);
            page.setState(state, context);
            page.show();
            page.repaint();
        },
        21);
    std::printf("%-44s %8.3f ms\n", "Overview: build the current week", build);

    OverviewView page;
    page.resize(1180, 780);
    page.setState(state, context);
    page.show();
    page.repaint();
    const double back = medianMs(
        [&] {
            page.move(-1);
            page.repaint();
        },
        41);
    report("Overview: page back one week", back, 16);
    std::printf("  (now at %d weeks back)\n", -page.offset());
}

constexpr double frameMs = 16;

// A page built afresh on a tab visit may take two frames.
constexpr double pageBuildAimMs = 33;

void reportSamples(const char* what, const std::vector<double>& ms, double aim = frameMs) {
    const double mid = median(ms);
    std::printf("%-52s median %6.2f ms   max %6.2f ms   (aim <= %.0f ms: %s)\n", what, mid,
                *std::max_element(ms.begin(), ms.end()), aim, mid <= aim ? "yes" : "NO");
}

// Building and drawing a fresh page over the whole store for the current week, as a visit
// of its tab does, timed over ten rounds.
template <typename View>
void reportBuilds(const char* what, ModelContext& context, const QDateTime& today,
                  const QSize& size) {
    std::vector<double> buildMs;
    QElapsedTimer timer;
    for (int round = 0; round < 10; ++round) {
        timer.start();
        auto fresh = std::make_unique<View>();
        ShellState state;
        state.tasks = context.tasks();
        state.today = today;
        fresh->setState(state, context);
        fresh->resize(size);
        fresh->grab();
        buildMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportSamples(what, buildMs, pageBuildAimMs);
}

// What the window computes on each change of the store, without a page: the planner's
// evaluation (the keyed sweep and carry-over, the lists handed down, leftovers, today's tasks
// and the Daily badge).
void benchPlanner(ModelContext& context, const QDateTime& today) {
    Planner planner(context, today);
    report("Planner: one evaluation", medianMs([&] { planner.evaluate(); }, 41), 2);
}

// The Today tab in a window shell over the window's planner, as the program runs it: every
// change of the context makes the planner evaluate (sweep, carry-over, leftovers, today's
// tasks) and hand the shell its state. A toggle of one of the day's tasks is timed until the
// page has moved its row and drawn the window.
void benchToday(ModelContext& context, const QDateTime& today) {
    Planner planner(context, today);
    WindowShell shell(planner);
    shell.resize(1180, 780);
    shell.setTab(Tab::today);
    shell.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    auto* page = qobject_cast<TodayView*>(shell.page(Tab::today));
    if (!page || page->parts().dayList.empty()) {
        std::printf("Today: no page or no tasks on %s\n", qPrintable(today.toString()));
        return;
    }
    std::printf("Today: %zu tasks on the day, %zu in the store\n", page->parts().dayList.size(),
                context.tasks().size());

    std::vector<double> stateMs, shownMs;
    QElapsedTimer timer;
    for (int round = 0; round < 40; ++round) {
        const TaskPtr task = page->parts().dayList[size_t(round) % page->parts().dayList.size()];
        const bool wasDone = task->isDone();
        // The page has taken the change in once the task stands in the other part of the day.
        const auto shows = [&] {
            const TaskList& done = page->parts().done;
            const bool inDone = std::find(done.begin(), done.end(), task) != done.end();
            return inDone != wasDone && page->list()->rowFor(task.get());
        };
        timer.start();
        task->toggle(today.addSecs(3600 * 12));
        while (!shows())
            QCoreApplication::processEvents();
        stateMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        shell.repaint();
        shownMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportSamples("Today: toggle to the page's new state", stateMs);
    reportSamples("Today: toggle to the window drawn", shownMs);

    reportBuilds<TodayView>("Today: build and draw the page", context, today, shell.size());
}

// The Week tab in a window shell over the planner: one change of a task of the day timed until
// the board shows it (its column made again) and the window is drawn; and building the board
// as a visit of the tab does.
void benchWeek(ModelContext& context, const QDateTime& today) {
    Planner planner(context, today);
    WindowShell shell(planner);
    shell.resize(1180, 780);
    shell.setTab(Tab::week);
    shell.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    auto* page = qobject_cast<WeekView*>(shell.page(Tab::week));
    const TaskList day = tasks(today, context.tasks());
    if (!page || day.empty()) {
        std::printf("Week: no page or no tasks on %s\n", qPrintable(today.toString()));
        return;
    }
    const auto columnOf = [&](const QDateTime& d) -> DayColumn* {
        for (DayColumn* column : page->columns())
            if (column->day() && sameInstant(*column->day(), d)) return column;
        return nullptr;
    };
    std::vector<double> stateMs, shownMs;
    QElapsedTimer timer;
    for (int round = 0; round < 40; ++round) {
        const TaskPtr task = day[size_t(round) % day.size()];
        DayColumn* before = columnOf(today);
        timer.start();
        task->setPriority(1 + (task->priority() % 10));
        while (columnOf(today) == before)
            QCoreApplication::processEvents();
        stateMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        shell.repaint();
        shownMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportSamples("Week: change to the board's new column", stateMs);
    reportSamples("Week: change to the window drawn", shownMs);

    reportBuilds<WeekView>("Week: build and draw the board", context, today, shell.size());
}

// Every figure over a fresh store of the size, ending today.
void benchSize(const bench::HistorySize& size, const QTemporaryDir& home) {
    bench::printSize(size);
    auto container = std::make_unique<ModelContainer>(
        home.filePath(QStringLiteral("%1.store").arg(QString::fromLatin1(size.name))));
    ModelContext& context = container->mainContext();
    context.setAutosaveDelay(0);
    bench::fillHistory(context, size);

    // Today, the last day of the store: its current week is the one a user sees.
    const QDateTime today = startOfDay(QDate::currentDate());
    ShellState state;
    state.tasks = context.tasks();
    state.dailies = context.dailies();
    state.checks = context.checks();
    state.today = today;
    std::printf("store: %zu tasks, %zu dailies, %zu checks\n", state.tasks.size(),
                state.dailies.size(), state.checks.size());

    benchPlanner(context, today);
    benchOverview(state, context);
    benchToday(context, today);
    benchWeek(context, today);
}

} // namespace

int main(int argc, char** argv) {
    readLocalZoneOnce(); // as the program does
    QTemporaryDir home;  // keep the user's own settings out of it
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));

    for (const bench::HistorySize& size : bench::sizesFromArgs(argc, argv))
        benchSize(size, home);
    return 0;
}
