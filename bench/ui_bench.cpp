// Times the pages over a store of each size named on the command line (five-year by default:
// 15,000 tasks, 10 dailies and 18,000 checks; or 50k: 50,000 tasks, 30 dailies, 60,000 checks),
// ending today: building each page for the current week as a tab visit does, and its own
// interactions (for Today: from one record change to the page showing it). Offscreen; each
// figure includes laying out and painting the page once.
#include "bench_timing.h"
#include "five_year_store.h"
#include "look/rolling_label.h"
#include "look/row_motion.h"
#include "look/sheet_host.h"
#include "look/spring_motion.h"
#include "look/spring_value.h"
#include "look/swipe.h"
#include "look/veil.h"
#include "model/calendar.h"
#include "model/daily_rules.h"
#include "model/local_zone.h"
#include "model/model_container.h"
#include "presentation/planner.h"
#include "shell/quick_add.h"
#include "shell/root_view.h"
#include "shell/window_shell.h"
#include "views/insight/all_dailies.h"
#include "views/insight/daily_view.h"
#include "views/insight/overview_view.h"
#include "views/insight/row_list.h"
#include "views/insight/swipe_to_delete.h"
#include "views/plan/card_flights.h"
#include "views/plan/day_column.h"
#include "views/plan/follow_up_sheet.h"
#include "views/plan/priority_picker.h"
#include "views/plan/task_card.h"
#include "views/plan/task_editor.h"
#include "views/plan/today_list.h"
#include "views/plan/today_view.h"
#include "views/plan/week_board.h"
#include "views/plan/week_view.h"
#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <algorithm>
#include <cstdio>
#include <functional>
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

// The window at its default size on `tab`, shown and settled.
void showWindow(WindowShell& shell, Tab tab) {
    shell.resize(1180, 780);
    shell.setTab(tab);
    shell.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// The Today tab in a window shell over the window's planner, as the program runs it: every
// change of the context makes the planner evaluate (sweep, carry-over, leftovers, today's
// tasks) and hand the shell its state. A toggle of one of the day's tasks is timed until the
// page has moved its row and drawn the window.
void benchToday(ModelContext& context, const QDateTime& today) {
    Planner planner(context, today);
    WindowShell shell(planner);
    showWindow(shell, Tab::today);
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
    showWindow(shell, Tab::week);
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

// The frames of one run of a list's motion, each one the motion's step and the window drawn;
// the first frame also takes the change in (the state handed down, the rows laid out).
std::vector<double> motionFrames(const std::function<void()>& change, RowMotion* motion,
                                 QWidget* window) {
    std::vector<double> ms;
    QElapsedTimer timer;
    timer.start();
    change();
    window->repaint();
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    const int duration = motion->animation()->duration();
    for (int t = 16; motion->isRunning() && t <= duration; t += 16) {
        timer.start();
        motion->animation()->setCurrentTime(std::min(t, duration));
        window->repaint();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// The Today list's motion in the window shell: a task of the day toggled (it glides to Done or
// back) and its priority changed (it glides within the open tasks), frame by frame.
void benchTodayMotion(ModelContext& context, const QDateTime& today) {
    Planner planner(context, today);
    WindowShell shell(planner);
    showWindow(shell, Tab::today);
    auto* page = qobject_cast<TodayView*>(shell.page(Tab::today));
    if (!page || page->parts().dayList.size() < 2) {
        std::printf("Today motion: no page or fewer than two tasks\n");
        return;
    }
    RowMotion* motion = page->list()->motion();
    const auto settle = [&](const std::function<bool()>& done) {
        while (!done())
            QCoreApplication::processEvents();
    };
    std::vector<double> toggles, priorities;
    for (int round = 0; round < 6; ++round) {
        const TaskPtr task =
            page->parts().open.empty() ? page->parts().done.front() : page->parts().open.front();
        const bool wasDone = task->isDone();
        const auto frames = motionFrames(
            [&] {
                task->toggle(today.addSecs(3600 * 12));
                settle([&] { return motion->isRunning() || task->isDone() == wasDone; });
            },
            motion, &shell);
        toggles.insert(toggles.end(), frames.begin(), frames.end());

        const TaskPtr last = page->parts().dayList.back();
        const auto moved = motionFrames(
            [&] {
                last->setPriority(10);
                settle([&] { return motion->isRunning() || page->parts().dayList.back() != last; });
            },
            motion, &shell);
        priorities.insert(priorities.end(), moved.begin(), moved.end());
    }
    reportSamples("Today motion: toggle, frames of the glide", toggles);
    reportSamples("Today motion: priority, frames of the glide", priorities);
}

// The Daily list's motion over the store's dailies and checks: a reorder, a daily added and
// deleted, frame by frame.
void benchDailyMotion(ModelContext& context, const QDateTime& today) {
    DailyView view;
    view.resize(1180, 780);
    const auto feed = [&] {
        ShellState state;
        state.today = today;
        state.dailies = context.dailies();
        state.checks = context.checks();
        state.dailyOn = true;
        view.setState(state, context);
    };
    feed();
    view.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    RowMotion* motion = view.list()->motion();
    if (view.list()->count() < 2) {
        std::printf("Daily motion: fewer than two dailies due\n");
        return;
    }
    std::vector<double> reorders, adds, deletes;
    for (int round = 0; round < 6; ++round) {
        auto frames = motionFrames(
            [&] {
                reorderDailies(dueDailies(today, context.dailies()), context.dailies(),
                               {view.list()->count() - 1}, 0);
                feed();
            },
            motion, &view);
        reorders.insert(reorders.end(), frames.begin(), frames.end());
        frames = motionFrames(
            [&] {
                addDaily(QStringLiteral("Stretch"), context.dailies(), context, today);
                feed();
            },
            motion, &view);
        adds.insert(adds.end(), frames.begin(), frames.end());
        frames = motionFrames(
            [&] {
                deleteDaily(context.dailies().back(), context.checks(), context);
                feed();
            },
            motion, &view);
        deletes.insert(deletes.end(), frames.begin(), frames.end());
    }
    reportSamples("Daily motion: reorder, frames of the glide", reorders);
    reportSamples("Daily motion: add, frames of the fade", adds);
    reportSamples("Daily motion: delete, frames of the fade", deletes);
}

// Frames of an animation: `frames` evenly spaced moments of `animation`, each set and then
// drawn by `draw`, timed from setting the moment to the drawing done.
template <typename Draw>
std::vector<double> animationFrames(QVariantAnimation* animation, int frames, Draw&& draw) {
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int frame = 1; frame < frames; ++frame) {
        if (animation->state() != QAbstractAnimation::Running) break;
        timer.start();
        animation->setCurrentTime(animation->duration() * frame / frames);
        draw();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// Frames of a spring's motion, 16 ms apart until it rests, each stepped and then drawn by
// `draw`.
template <typename Draw> std::vector<double> springFrames(SpringMotion* motion, Draw&& draw) {
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int t = 16; motion->isMoving(); t += 16) {
        timer.start();
        motion->setCurrentTime(t);
        draw();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// Runs the event loop for `ms` of real time (pages finish what they make after their first
// frames, fades in progress end).
void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A tab change's fade and growth: each frame draws the page, scaled, into the cover over it
// (and the dock above), for each tab's page in a window over the planner.
void benchTabFade(ModelContext& context, const QDateTime& today) {
    Planner planner(context, today);
    WindowShell shell(planner);
    showWindow(shell, Tab::today);
    const std::pair<Tab, const char*> tabs[] = {
        {Tab::week, "Tab fade: a frame of the Week page"},
        {Tab::overview, "Tab fade: a frame of the Overview"},
        {Tab::today, "Tab fade: a frame of the Today page"}};
    for (const auto& [tab, what] : tabs) {
        // The first frame that shows the page is also the page's first drawing ever (style,
        // fonts, what it makes on its first paint); it is reported on its own.
        std::vector<double> firsts, ms;
        for (int round = 0; round < 5; ++round) {
            shell.setTab(tab == Tab::today ? Tab::week : Tab::today);
            shell.setTab(tab);
            auto* veil = shell.findChild<Veil*>();
            for (Veil* v : shell.findChildren<Veil*>())
                if (v->isVisible()) veil = v;
            if (!veil) {
                std::printf("%s: no cover\n", what);
                break;
            }
            // Held still while the page finishes what it makes after being shown.
            veil->animation()->pause();
            settle(100);
            veil->animation()->resume();
            const auto frames = animationFrames(veil->animation(), 15, [&] { veil->repaint(); });
            if (frames.empty()) continue;
            firsts.push_back(frames.front());
            ms.insert(ms.end(), frames.begin() + 1, frames.end());
            veil->animation()->setCurrentTime(veil->animation()->duration());
            QCoreApplication::processEvents();
        }
        if (ms.empty()) continue;
        reportSamples(what, ms);
        reportSamples("  its first frame, the page's first drawing", firsts);
        // For comparison: the page drawn offscreen at its size with no cover.
        std::vector<double> plain;
        QElapsedTimer timer;
        for (int round = 0; round < 20; ++round) {
            timer.start();
            shell.page()->grab();
            plain.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        reportSamples("  the page drawn offscreen, no cover", plain);
    }
}

// The quick-add panel over the Today page: a typed mark moves the selection from chip 5 to
// chip 9; each frame draws the two chips that move.
void benchChipFrames(ModelContext& context, const QDateTime& today) {
    Planner planner(context, today);
    WindowShell shell(planner);
    shell.resize(1180, 780);
    shell.show();
    shell.newItem();
    settle(400); // the panel's own fade in is over
    auto* panel = qobject_cast<QuickAdd*>(shell.quickAddPanel());
    if (!panel) return;
    std::vector<double> ms;
    for (int round = 0; round < 10; ++round) {
        panel->titleField()->setText(QString());
        for (int n = 1; n <= 10; ++n)
            panel->chip(n)->selectionMotion()->jumpTo(n == 5 ? 1 : 0);
        panel->titleField()->setText(QStringLiteral("Pay rent !9"));
        PriorityChip* nine = panel->chip(9);
        PriorityChip* five = panel->chip(5);
        SpringMotion* other = five->selectionMotion()->motion();
        SpringMotion* motion = nine->selectionMotion()->motion();
        const auto frames = springFrames(motion, [&] {
            if (other->isMoving()) other->setCurrentTime(motion->currentTime());
            nine->repaint();
            five->repaint();
        });
        ms.insert(ms.end(), frames.begin(), frames.end());
    }
    reportSamples("Quick add: a frame of the chips' selection", ms);
}

// The task editor over the Today page: a new priority shifts the number's tint (and rolls it);
// each frame draws the number.
void benchPickerTint(ModelContext& context, const QDateTime& today) {
    RootView root(context, today);
    root.resize(1180, 780);
    root.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const TaskList day = tasks(today, context.tasks());
    SheetHost* host = SheetHost::of(root.shell());
    if (day.empty() || !host) return;
    auto* editor = new TaskEditor(day.front(), today, 1, context);
    host->present(editor, editor->sheetSize());
    settle(400);
    PriorityPicker* picker = editor->priorityPicker();
    std::vector<double> ms;
    for (int round = 0; round < 10; ++round) {
        picker->setPriority(picker->priority() == 9 ? 2 : 9);
        const auto frames =
            springFrames(picker->tintMotion()->motion(), [&] { picker->repaint(); });
        ms.insert(ms.end(), frames.begin(), frames.end());
    }
    reportSamples("Task editor: a frame of the priority's tint", ms);
}

// A swipe of an All Dailies row over the store's dailies: the frames of the row following the
// pointer to the left, of its spring back, and a full swipe's release (the deletion of the
// daily with its checks, as "Delete" does) and the sheet then drawn without the row.
void benchAllDailiesSwipe(ModelContext& context) {
    AllDailies sheet(context);
    sheet.resize(AllDailies::sheetSize);
    sheet.setDailies(context.dailies());
    sheet.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    RowList* list = sheet.list();
    if (list->count() < 2) {
        std::printf("All Dailies swipe: fewer than two dailies\n");
        return;
    }
    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, list->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(list, &event);
    };
    std::vector<double> follow, back, removes, deletes;
    QElapsedTimer timer;
    for (int round = 0; round < 6; ++round) {
        const bool full = round % 2 == 1;
        const QPoint from = list->rowRect(0).center();
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        const int reach = full ? 200 : 100;
        for (int x = 8; x <= reach; x += 8) {
            timer.start();
            send(QEvent::MouseMove, from - QPoint(x, 0), Qt::LeftButton);
            sheet.repaint();
            follow.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        timer.start();
        send(QEvent::MouseButtonRelease, from - QPoint(reach, 0), Qt::NoButton);
        if (full) {
            removes.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.start();
            sheet.setDailies(context.dailies()); // as the Daily tab hands them after the change
            sheet.repaint();
            deletes.push_back(double(timer.nsecsElapsed()) / 1e6);
            addDaily(QStringLiteral("Stretch"), context.dailies(), context, QDateTime());
            sheet.setDailies(context.dailies());
            continue;
        }
        SwipeSpring* spring = sheet.swipe()->spring();
        const int duration = spring->animation()->duration();
        for (int t = 16; spring->isSpringing() && t <= duration; t += 16) {
            timer.start();
            spring->animation()->setCurrentTime(std::min(t, duration));
            sheet.repaint();
            back.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    reportSamples("All Dailies swipe: frames following the pointer", follow);
    reportSamples("All Dailies swipe: frames of the spring back", back);
    reportSamples("All Dailies swipe: release deleting (daily and its checks)", removes);
    reportSamples("All Dailies swipe: then the rows shown without it", deletes);
}

// The Week board's motion in a window over the planner, frame by frame, as a user sets it off:
// Spread coming in as Unplanned tasks arrive, Re-plan's cards flying to their places (each frame
// draws the whole board, an upper bound of what a flight redraws), a column's count rolling, a
// card lifting under the pointer and a column's drop outline. Run last: it adds tasks.
void benchWeekMotion(ModelContext& context, const QDateTime& today) {
    Planner planner(context, today);
    WindowShell shell(planner);
    shell.resize(1180, 780);
    shell.setTab(Tab::week);
    shell.show();
    settle(400);
    auto* page = qobject_cast<WeekView*>(shell.page(Tab::week));
    if (!page) return;
    const auto waitFor = [](const auto& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 3000)
            QCoreApplication::processEvents();
        return condition();
    };

    // Re-plan: the open tasks of the rest of the week fly to their places, the counts roll and
    // Spread goes, as Unplanned is left empty.
    CardFlights* flights = page->flights();
    planner.replanWeek();
    if (waitFor([&] { return flights->isFlying(); })) {
        std::printf("Week motion: %zu cards fly on Re-plan\n", flights->count());
        QWidget* board = page->board()->viewport();
        const auto frames = animationFrames(flights->animation(), 36, [&] { board->repaint(); });
        reportSamples("Week motion: a frame of Re-plan's cards flying", frames);
    } else {
        std::printf("Week motion: no card flew on Re-plan\n");
    }
    std::vector<double> rolls;
    for (DayColumn* column : page->columns()) {
        RollingLabel* count = column->countLabel();
        if (!count || !count->isRolling()) continue;
        auto* roll = count->findChild<QVariantAnimation*>();
        const auto frames = animationFrames(roll, 36, [&] { count->repaint(); });
        rolls.insert(rolls.end(), frames.begin(), frames.end());
    }
    if (!rolls.empty())
        reportSamples("Week motion: a frame of a column's count rolling", rolls);
    else
        std::printf("Week motion: no count rolled on Re-plan\n");
    flights->finish();
    settle(700);

    // Unplanned tasks arrive: Spread comes in.
    PlanButton* spread = page->spreadButton();
    for (int i = 0; i < 6; ++i)
        context.insert(
            std::make_shared<TodoTask>(QStringLiteral("Bench %1").arg(i), 1 + i, std::nullopt));
    if (waitFor([&] { return spread->isMoving(); }))
        reportSamples("Week motion: a frame of Spread coming in",
                      springFrames(spread->presenceMotion()->motion(), [&] { spread->repaint(); }));
    else
        std::printf("Week motion: Spread did not come in\n");

    DayColumn* column = nullptr;
    for (DayColumn* c : page->columns())
        if (c->isToday() && !c->cards().empty()) column = c;
    if (!column) {
        std::printf("Week motion: no card today\n");
        return;
    }
    TaskCard* card = column->cards().front();
    const QPointF at(5, 5);
    QEnterEvent enter(at, at, card->mapToGlobal(at));
    QApplication::sendEvent(card, &enter);
    reportSamples("Week motion: a frame of a card lifting",
                  springFrames(card->hoverMotion()->motion(),
                               [&] { card->parentWidget()->repaint(card->shadowRect()); }));
    QMimeData mime;
    mime.setText(dragText(*card->task()));
    QDragEnterEvent drag(column->rect().center(), Qt::MoveAction, &mime, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(column, &drag);
    reportSamples("Week motion: a frame of a column's drop outline",
                  springFrames(column->outlineMotion()->motion(), [&] { column->repaint(); }));
    QDragLeaveEvent leave;
    QApplication::sendEvent(column, &leave);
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
    benchTodayMotion(context, today);
    benchDailyMotion(context, today);
    benchTabFade(context, today);
    benchChipFrames(context, today);
    benchPickerTint(context, today);
    benchAllDailiesSwipe(context);
    benchWeekMotion(context, today);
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
