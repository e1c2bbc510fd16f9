// Times the pages as a user meets them, offscreen, over the five-year store of the other
// benchmarks: from one record change to the page showing it (drawn), and building a page.
#include "five_year_store.h"
#include "model/calendar.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "shell/window_shell.h"
#include "views/plan/today_list.h"
#include "views/plan/today_view.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace quillet;

namespace {

constexpr double frameMs = 16;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, const std::vector<double>& ms) {
    const double mid = median(ms);
    std::printf("%-52s median %6.2f ms   max %6.2f ms   (aim <= %.0f ms: %s)\n", what, mid,
                *std::max_element(ms.begin(), ms.end()), frameMs, mid <= frameMs ? "yes" : "NO");
}

// A day of the store with its usual eight tasks.
QDateTime busyDay() {
    return startOfDay(QDate(2020, 1, 6).addDays(1700));
}

// The Today tab in a window shell fed as the root view feeds it: every change of the context
// hands the shell the live lists again. A toggle of one of the day's tasks is timed until the
// page has moved its row and drawn the window.
void benchToday(ModelContext& context) {
    const QDateTime today = busyDay();
    WindowShell shell(context);
    shell.resize(1180, 780);
    auto evaluate = [&] {
        ShellState state;
        state.tasks = context.tasks();
        state.today = today;
        state.dailies = context.dailies();
        state.checks = context.checks();
        shell.setState(state);
    };
    QObject::connect(&context, &ModelContext::changed, &shell, evaluate);
    shell.setTab(Tab::today);
    evaluate();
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
    report("Today: toggle to the page's new state", stateMs);
    report("Today: toggle to the window drawn", shownMs);

    std::vector<double> buildMs;
    for (int round = 0; round < 10; ++round) {
        timer.start();
        auto* fresh = new TodayView;
        ShellState state;
        state.tasks = context.tasks();
        state.today = today;
        fresh->setState(state, context);
        fresh->resize(shell.size());
        fresh->grab();
        buildMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        delete fresh;
    }
    report("Today: build and draw the page", buildMs);
}

} // namespace

int main(int argc, char** argv) {
    readLocalZoneOnce(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir; // the store, and settings that never touch the user's own
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    const QString path = dir.filePath(QStringLiteral("Fernly.store"));
    {
        auto container = std::make_unique<ModelContainer>(path);
        container->mainContext().setAutosaveDelay(0);
        bench::fillFiveYears(container->mainContext());
    }
    auto container = std::make_unique<ModelContainer>(path);
    ModelContext& context = container->mainContext();
    context.setAutosaveDelay(0);
    benchToday(context);
    return 0;
}
