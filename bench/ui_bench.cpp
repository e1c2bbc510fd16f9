// Times the pages over five years of history (15,000 tasks, 10 dailies, 18,000 checks): building
// a page when its tab is chosen, and showing one record change. Prints medians in milliseconds.
#include "five_year_store.h"
#include "model/calendar.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "model/week_rules.h"
#include "views/plan/day_column.h"
#include "views/plan/week_view.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quillet;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()>& body) {
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

ShellState stateOf(ModelContext& context, const QDateTime& today) {
    ShellState state;
    state.tasks = context.tasks();
    state.today = today;
    state.dailies = context.dailies();
    state.checks = context.checks();
    return state;
}

} // namespace

int main(int argc, char** argv) {
    readLocalZoneOnce();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ModelContainer container(dir.filePath(QStringLiteral("Fernly.store")));
    ModelContext& context = container.mainContext();
    bench::fillFiveYears(context);
    const QDateTime today = QDate(2024, 3, 6).startOfDay(); // inside the history
    const int runs = qEnvironmentVariableIntValue("UI_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("UI_BENCH_RUNS")
                         : 21;

    std::vector<double> build, change;
    for (int i = 0; i < runs; ++i) {
        build.push_back(timeMs([&] {
            WeekView view;
            view.resize(1180, 700);
            view.setState(stateOf(context, today), context);
            view.show();
            QApplication::processEvents();
        }));
    }
    WeekView view;
    view.resize(1180, 700);
    view.setState(stateOf(context, today), context);
    view.show();
    QApplication::processEvents();
    const TaskList todays = tasks(today, context.tasks());
    for (int i = 0; i < runs; ++i) {
        todays.front()->setPriority(1 + i % 10);
        change.push_back(timeMs([&] {
            view.setState(stateOf(context, today), context);
            view.repaint();
            QApplication::processEvents();
        }));
    }
    std::vector<double> paint, rules, set, events;
    for (int i = 0; i < runs; ++i) {
        todays.front()->setPriority(1 + i % 10);
        set.push_back(timeMs([&] { view.setState(stateOf(context, today), context); }));
        events.push_back(timeMs([&] { QApplication::processEvents(); }));
    }
    std::printf("  cards made: unplanned %zu of %zu\n", view.columns()[0]->cards().size(),
                unplannedTasks(context.tasks()).size());
    std::printf("  setState %.1f ms, events after it %.1f ms\n", median(set), median(events));
    for (int i = 0; i < runs; ++i) {
        paint.push_back(timeMs([&] { view.repaint(); }));
        rules.push_back(timeMs([&] {
            unplannedTasks(context.tasks());
            for (int d = 0; d < 6; ++d)
                tasks(addDays(today, d), context.tasks());
        }));
    }
    std::printf("  of which: painting the page %.1f ms, the week's lists %.1f ms\n", median(paint),
                median(rules));
    std::printf("week board: build on choosing the tab %.1f ms, one change shown %.1f ms "
                "(aim <= 16 ms)\n",
                median(build), median(change));
    return 0;
}
