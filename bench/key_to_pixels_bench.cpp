// From a key to the pixels it changes, measured from outside the program: the program runs
// under a private X server (Xvfb) that this bench starts, with a throw-away HOME and XDG
// folders holding a copy of the store; keys go in through XTest, and the window above the dock
// is read back (GetImage) whenever the X Damage extension reports drawing on it, until its
// pixels differ from what they were before the key. The time of that damage event, less the
// time the key was sent, is one sample.
//
// Each round, per store: every change between Today, Week and Overview (Ctrl+1 … 3, the first
// three tabs with the Daily tab off), then on Today the first task selected and toggled with
// space twice (done, then open again), and its priority set with a digit key twice. Before each
// key the window is left until it has drawn nothing for a while, so an animation of the last
// key doesn't count for the next. The empty store has no tasks: tab changes only.
//
// The histories' leftovers of earlier weeks are moved to today, so no review covers the
// window at launch. Prints per store and case the median, the maximum and the first sample
// (the first visit of a page in the process), against the aims: a tab change 50 ms, a toggle
// or a priority key 33 ms.
// Usage: key_to_pixels_bench [--rounds N] [--stores empty,five-year,50k] [--program PATH]
#include "bench_process.h"
#include "bench_timing.h"
#include "damage_server.h"
#include "five_year_store.h"
#include "model/local_zone.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

using namespace quillet;
using bench::nowMs;

namespace {

constexpr int defaultRounds = 10;
const char* const screenGeometry = "1400x900x24";
// What the window's bottom holds: the dock, whose own highlight moves with a tab change.
constexpr int dockBand = 130;
// The window counts as still once it has drawn nothing for this long (tab fades take 250 ms,
// the Overview's rise 600 ms).
constexpr double quietMs = 350;
constexpr double quietCapMs = 6000;
// A key whose pixels haven't changed by then counts as missed.
constexpr double changeTimeoutMs = 3000;
// Between damage events the rectangle is read anyway this often, should a draw go unreported.
constexpr double fallbackPollMs = 50;
constexpr double startTimeoutMs = 30000;

[[noreturn]] void fail(const QString& why) {
    bench::fail("key_to_pixels_bench", why);
}

// The private X server: an xcb connection that watches the program's windows and reads their
// pixels, and an Xlib one that sends keys through XTest.
class XSession : public bench::DamageServer {
public:
    XSession() : DamageServer("key_to_pixels_bench", screenGeometry) {
        keys_ = XOpenDisplay(display_.constData());
        int event = 0, error = 0, major = 0, minor = 0;
        if (!keys_ || !XTestQueryExtension(keys_, &event, &error, &major, &minor))
            fail(QStringLiteral("the X server has no XTest"));
        // The pointer rests outside the window: no hover effects.
        XTestFakeMotionEvent(keys_, -1, 0, 0, 0);
        XSync(keys_, False);
    }
    ~XSession() { XCloseDisplay(keys_); }

    void forgetWindows() {
        drain(0);
        damages_.clear();
        mapped_.clear();
        main_ = 0;
    }

    // Waits for the program's main window (its largest mapped top-level window) and gives it
    // the keyboard.
    void waitForWindow(pid_t pid) {
        const double start = nowMs();
        while (!main_ || !drawnSince(start)) {
            if (nowMs() - start > startTimeoutMs || waitpid(pid, nullptr, WNOHANG) == pid)
                fail(QStringLiteral("the program showed no window"));
            drain(5);
            pickMainWindow();
        }
        waitForQuiet();
        pickMainWindow();
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, main_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        waitForQuiet();
    }

    // Waits until the main window has drawn nothing for quietMs.
    void waitForQuiet() {
        const double start = nowMs();
        lastDamage_ = nowMs();
        while (nowMs() - lastDamage_ < quietMs && nowMs() - start < quietCapMs)
            drain(quietMs - (nowMs() - lastDamage_));
    }

    // Presses `keysym` with the modifiers held; returns the milliseconds until the pixels above
    // the dock changed, or nothing when they didn't within changeTimeoutMs.
    std::optional<double> timeKey(KeySym keysym, const std::vector<KeySym>& modifiers = {}) {
        waitForQuiet();
        const std::vector<uint8_t> before = grab();
        damagedAt_.reset();
        const double sent = nowMs();
        for (KeySym m : modifiers)
            XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, m), True, 0);
        XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, keysym), True, 0);
        XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, keysym), False, 0);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, *m), False, 0);
        XSync(keys_, False);
        double lastLook = sent;
        while (nowMs() - sent < changeTimeoutMs) {
            drain(fallbackPollMs);
            const bool damaged = damagedAt_.has_value();
            if (!damaged && nowMs() - lastLook < fallbackPollMs) continue;
            // The pixels were there by the damage event (or by the time of looking).
            const double at = damaged ? *damagedAt_ : nowMs();
            damagedAt_.reset();
            lastLook = nowMs();
            if (grab() != before) return at - sent;
        }
        return std::nullopt;
    }

    // Presses a key and waits for the window to be still again, untimed.
    void press(KeySym keysym) {
        XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, keysym), True, 0);
        XTestFakeKeyEvent(keys_, XKeysymToKeycode(keys_, keysym), False, 0);
        XSync(keys_, False);
        bench::sleepMs(20);
        waitForQuiet();
    }

private:
    bool drawnSince(double at) const { return main_ && lastDamage_ >= at; }

    void pickMainWindow() {
        int best = 0;
        for (xcb_window_t window : mapped_) {
            xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
            if (!g) continue;
            if (g->width * g->height > best) {
                best = g->width * g->height;
                main_ = window;
                width_ = g->width;
                height_ = g->height;
            }
            free(g);
        }
    }

    // The main window's pixels above the dock.
    std::vector<uint8_t> grab() {
        const int h = std::max(1, height_ - dockBand);
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, main_, 0, 0,
                                              uint16_t(width_), uint16_t(h), ~0u),
                                nullptr);
        if (!image) return {};
        const uint8_t* data = xcb_get_image_data(image);
        std::vector<uint8_t> pixels(data, data + xcb_get_image_data_length(image));
        free(image);
        return pixels;
    }

    // Handles the events that arrive within `waitMs`.
    void drain(double waitMs) {
        pollfd pfd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_);
        if (!event && waitMs > 0) {
            poll(&pfd, 1, int(std::max(1.0, waitMs)));
        }
        if (event) {
            handle(event);
            free(event);
        }
        while ((event = xcb_poll_for_event(connection_))) {
            handle(event);
            free(event);
        }
    }

    void handle(xcb_generic_event_t* event) {
        const double at = nowMs();
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->override_redirect) return; // menus and tool tips
            const xcb_damage_damage_t damage = xcb_generate_id(connection_);
            xcb_damage_create(connection_, damage, created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection_);
            damages_[damage] = created->window;
        } else if (type == XCB_MAP_NOTIFY) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            for (const auto& [damage, window] : damages_)
                if (window == map->window) mapped_.insert(window);
        } else if (type == XCB_UNMAP_NOTIFY) {
            mapped_.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
        } else if (type == damageEvent_) {
            auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            // Taking the damage away arms the next report.
            xcb_damage_subtract(connection_, notify->damage, XCB_NONE, XCB_NONE);
            xcb_flush(connection_);
            if (notify->drawable == main_ || (!main_ && mapped_.count(notify->drawable))) {
                lastDamage_ = at;
                if (!damagedAt_) damagedAt_ = at;
            }
        }
    }

    Display* keys_ = nullptr;
    std::map<xcb_damage_damage_t, xcb_window_t> damages_;
    std::set<xcb_window_t> mapped_;
    xcb_window_t main_ = 0;
    int width_ = 0;
    int height_ = 0;
    double lastDamage_ = 0;
    std::optional<double> damagedAt_;
};

struct Samples {
    std::vector<double> ms;
    int missed = 0;
    void add(const std::optional<double>& sample) {
        if (sample)
            ms.push_back(*sample);
        else
            ++missed;
    }
};

struct Case {
    const char* name;
    double aim;
};

const Case tabCases[] = {
    {"Today -> Week", 50},     {"Week -> Overview", 50}, {"Overview -> Today", 50},
    {"Today -> Overview", 50}, {"Overview -> Week", 50}, {"Week -> Today", 50},
};
const Case toggleCase{"toggle (space)", 33};
const Case priorityCase{"priority key", 33};

// Ctrl+1 Today, Ctrl+2 Week, Ctrl+3 Overview: each case's key, in the order of tabCases (from
// Today round to Today twice, so each ordered pair comes once).
const KeySym tabKeys[] = {XK_2, XK_3, XK_1, XK_3, XK_2, XK_1};

void runStore(XSession& screen, const QString& program, const QString& name, const QString& store,
              bool withTasks, int rounds) {
    const bench::ThrowawayHome home("key_to_pixels_bench", store);
    screen.forgetWindows();
    const pid_t pid = bench::spawn({program.toLocal8Bit()}, home.environment(screen.display()));
    if (pid < 0) fail(QStringLiteral("can't start %1").arg(program));
    screen.waitForWindow(pid);

    std::map<const Case*, Samples> samples;
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < std::size(tabCases); ++i)
            samples[&tabCases[i]].add(screen.timeKey(tabKeys[i], {XK_Control_L}));
        if (!withTasks) continue;
        // On Today: the first task selected, toggled and back, then given priority 10 (untimed,
        // as it may have it), 9 and 10 again: the list orders by priority, and those keep the
        // row among the first, in view.
        screen.press(XK_Down);
        samples[&toggleCase].add(screen.timeKey(XK_space));
        samples[&toggleCase].add(screen.timeKey(XK_space));
        screen.press(XK_0);
        samples[&priorityCase].add(screen.timeKey(XK_9));
        samples[&priorityCase].add(screen.timeKey(XK_0));
        std::fprintf(stderr, "%s: round %d/%d done\n", qPrintable(name), round + 1, rounds);
    }
    bench::stop(pid);

    std::printf("\n%s\n%-20s %9s %9s %9s %7s %6s\n", qPrintable(name), "case", "median ms",
                "max ms", "first ms", "missed", "aim");
    std::vector<const Case*> order;
    for (const Case& c : tabCases)
        order.push_back(&c);
    if (withTasks) order.insert(order.end(), {&toggleCase, &priorityCase});
    for (const Case* c : order) {
        const Samples& s = samples[c];
        if (s.ms.empty()) {
            std::printf("%-20s %9s %9s %9s %7d %6.0f\n", c->name, "-", "-", "-", s.missed, c->aim);
            continue;
        }
        const double mid = bench::median(s.ms);
        std::printf("%-20s %9.1f %9.1f %9.1f %7d %6.0f %s\n", c->name, mid,
                    *std::max_element(s.ms.begin(), s.ms.end()), s.ms.front(), s.missed, c->aim,
                    mid <= c->aim ? "met" : "MISSED");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    readLocalZoneOnce(); // as the program does
    QCoreApplication app(argc, argv);
    int rounds = defaultRounds;
    QStringList wanted{QStringLiteral("empty"), QStringLiteral("five-year"), QStringLiteral("50k")};
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quillet");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--stores") && i + 1 < args.size()) {
            wanted = args[++i].split(QLatin1Char(','));
        } else if (args[i] == QLatin1String("--program") && i + 1 < args.size()) {
            program = args[++i];
        } else {
            std::fprintf(stderr, "usage: key_to_pixels_bench [--rounds N] "
                                 "[--stores empty,five-year,50k] [--program PATH]\n");
            return 2;
        }
    }

    QTemporaryDir folder;
    XSession screen;
    std::printf("key_to_pixels_bench: %d rounds; private Xvfb %s (%s); today %s; %s\n", rounds,
                screen.display().constData(), screenGeometry,
                qPrintable(QDate::currentDate().toString(Qt::ISODate)), qPrintable(program));
    std::printf("a sample = from sending the key to the first damage event after which the window "
                "above the dock reads back different\n");
    std::fflush(stdout);
    for (const QString& name : wanted) {
        if (name == QLatin1String("empty")) {
            runStore(screen, program, name, bench::makeStore(folder.path(), nullptr), false,
                     rounds);
        } else if (name == QLatin1String(bench::fiveYears.name)) {
            runStore(screen, program, name,
                     bench::makeStore(folder.path(), &bench::fiveYears, true), true, rounds);
        } else if (name == QLatin1String(bench::fiftyK.name)) {
            runStore(screen, program, name, bench::makeStore(folder.path(), &bench::fiftyK, true),
                     true, rounds);
        } else {
            fail(QStringLiteral("unknown store %1").arg(name));
        }
    }
    return 0;
}
