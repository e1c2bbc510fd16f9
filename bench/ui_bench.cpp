// Times the pages over a five-year store (15,000 tasks, 10 dailies, 18,000 checks): building
// each page for the current week as a tab visit does, and its own interactions. Offscreen;
// each figure includes laying out and painting the page once.
#include "five_year_store.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "views/insight/overview_view.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quillet;

namespace {

// The median of `runs` timed calls; the first call (cold caches) is printed on its own.
template <typename F> double medianMs(F&& body, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("  first call %.3f ms\n", times.front());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double ms, double aim) {
    std::printf("%-44s %8.3f ms   (aim <= %.0f ms: %s)\n", what, ms, aim,
                ms <= aim ? "met" : "MISSED");
}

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

} // namespace

int main(int argc, char** argv) {
    readLocalZoneOnce(); // as the program does
    QTemporaryDir home;  // keep the user's own settings out of it
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto container =
        std::make_unique<ModelContainer>(home.filePath(QStringLiteral("Fernly.store")));
    ModelContext& context = container->mainContext();
    context.setAutosaveDelay(0);
    bench::fillFiveYears(context);

    ShellState state;
    state.tasks = context.tasks();
    state.dailies = context.dailies();
    state.checks = context.checks();
    // The last planned day of the store, so the current week is a full one.
    state.today = QDate(2025, 2, 20).startOfDay();
    std::printf("store: %zu tasks, %zu dailies, %zu checks\n", state.tasks.size(),
                state.dailies.size(), state.checks.size());

    benchOverview(state, context);
    return 0;
}
