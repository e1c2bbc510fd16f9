// The Week board through the real program in a private X server, alone and under a window
// manager: a long column scrolled down with the mouse wheel keeps its place when quillet-action,
// another process, toggles one of its tasks and the window takes the change in from the store,
// and when one of its cards is checked off with the pointer.
// The screen is read through the X server itself. Skipped where Xvfb or xdotool is missing;
// the managed row needs openbox.
#include "model/calendar.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "test_support.h"
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace quillet;
using test::installed;
using test::stop;

namespace {

// Runs `program` with these arguments and environment; its standard output.
QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The whole screen of the X server at `display`, as it is drawn now.
class Screen {
public:
    explicit Screen(const QString& display)
        : connection_(xcb_connect(display.toLatin1().constData(), nullptr)) {}
    ~Screen() { xcb_disconnect(connection_); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool isOpen() const { return !xcb_connection_has_error(connection_); }
    QImage grab() const {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
            nullptr);
        if (!reply) return {};
        // 24 bits deep, 32 per pixel: the layout of QImage's RGB32.
        const QImage image = QImage(xcb_get_image_data(reply), screen->width_in_pixels,
                                    screen->height_in_pixels, QImage::Format_RGB32)
                                 .copy();
        std::free(reply);
        return image;
    }

private:
    xcb_connection_t* connection_;
};

// The rows of `area` in which `a` and `b` (the same size) differ: first and last, or none.
std::optional<std::pair<int, int>> differingRows(const QImage& a, const QImage& b,
                                                 QRect area = {}) {
    area = area.isNull() ? a.rect() : area & a.rect();
    std::optional<std::pair<int, int>> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y)) + area.left();
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y)) + area.left();
        if (std::memcmp(left, right, size_t(area.width()) * sizeof(QRgb)) != 0)
            rows = {rows ? rows->first : y, y};
    }
    return rows;
}

// The screen once two looks a moment apart agree: the window at rest.
QImage screenAtRest(const Screen& screen) {
    QImage last = screen.grab();
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(100);
        QImage now = screen.grab();
        if (now == last) return now;
        last = std::move(now);
    }
    return {};
}

} // namespace

class WeekEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void aScrolledColumnKeepsItsPlaceWhenACardIsCheckedHereOrElsewhere_data() {
        QTest::addColumn<bool>("managed");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true;
    }
    void aScrolledColumnKeepsItsPlaceWhenACardIsCheckedHereOrElsewhere() {
        QFETCH(bool, managed);
        if (!installed("Xvfb") || !installed("xdotool")) QSKIP("needs Xvfb and xdotool");
        if (managed && (!installed("openbox") || !installed("xprop"))) QSKIP("needs openbox");

        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), home.path());
        for (const char* folder : {"DATA", "CONFIG", "CACHE", "STATE"})
            env.insert(QStringLiteral("XDG_%1_HOME").arg(QLatin1String(folder)),
                       home.filePath(QString::fromLatin1(folder).toLower()));
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // No session bus: nothing outside the test is reached.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));

        // Thirty tasks today; the week starts three days before, so today's column is the
        // middle one of the seven, in the middle of the board. The Week tab is shown.
        const QDateTime today = startOfDay(QDateTime::currentDateTime());
        QSettings settings(home.filePath(QStringLiteral("config/Quillet/Quillet.conf")),
                           QSettings::IniFormat);
        settings.setValue(SettingsKey::tab, 1);
        settings.setValue(SettingsKey::resetWeekday, calendarWeekday(today.addDays(-3)));
        settings.setValue(SettingsKey::checkForUpdates, false);
        settings.sync();
        const QString storePath =
            home.filePath(QStringLiteral("data/Quillet/Quillet/Fernly.store"));
        QVERIFY(QDir().mkpath(QFileInfo(storePath).path()));
        QUuid last;
        {
            ModelContainer store(storePath);
            for (int i = 1; i <= 30; ++i) {
                auto task = std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i), 5, today);
                store.mainContext().insert(task);
                last = task->id();
            }
            store.mainContext().save();
        }

        QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x900x24",
                                            "-nolisten", "tcp", "-noreset"});
        auto stopServer = qScopeGuard([&] { stop(xvfb); });
        QVERIFY(xvfb.waitForStarted(5000));
        QVERIFY(test::waitUntil([&] { return xvfb.canReadLine(); }, 15000));
        const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();
        env.insert(QStringLiteral("DISPLAY"), display);

        QProcess wm;
        wm.setProcessEnvironment(env);
        auto stopManager = qScopeGuard([&] { stop(wm); });
        if (managed) {
            wm.start(QStringLiteral("openbox"), {"--sm-disable"});
            QVERIFY(wm.waitForStarted(5000));
            // Running for good once it has said so on the root window.
            QVERIFY(test::waitUntil(
                [&] {
                    return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, env)
                        .contains("window id");
                },
                15000));
        }

        QProcess quillet;
        quillet.setProcessEnvironment(env);
        quillet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        quillet.start(qEnvironmentVariable("QUILLET_BINARY"), {});
        auto stopProgram = qScopeGuard([&] { stop(quillet); });
        QVERIFY(quillet.waitForStarted(10000));
        QString window;
        QVERIFY(test::waitUntil(
            [&] {
                window = run("xdotool", {"search", "--onlyvisible", "--name", "^Quillet$"}, env)
                             .split('\n')
                             .value(0);
                return !window.isEmpty();
            },
            30000));
        // X, Y, WIDTH and HEIGHT of the window's content.
        QMap<QString, int> geometry;
        for (const QString& line :
             run("xdotool", {"getwindowgeometry", "--shell", window}, env).split('\n'))
            geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        const int middleX = geometry["X"] + geometry["WIDTH"] / 2;
        const int middleY = geometry["Y"] + geometry["HEIGHT"] / 2;

        Screen screen(display);
        QVERIFY(screen.isOpen());
        const QImage start = screenAtRest(screen);
        QVERIFY(!start.isNull());

        // Five turns of the wheel down over today's column, then the pointer off the board.
        run("xdotool", {"mousemove", "--sync", QString::number(middleX), QString::number(middleY)},
            env);
        run("xdotool", {"click", "--repeat", "5", "--delay", "50", "5"}, env);
        run("xdotool", {"mousemove", "--sync", "0", "0"}, env);
        const QImage scrolled = screenAtRest(screen);
        const auto moved = differingRows(start, scrolled);
        QVERIFY2(moved && moved->second - moved->first > 200, "the wheel scrolled no column");

        const auto doneInStore = [&] {
            ModelContainer store(storePath);
            const TaskList& tasks = store.mainContext().tasks();
            return std::count_if(tasks.begin(), tasks.end(),
                                 [](const TaskPtr& t) { return t->isDone(); });
        };

        // The last task, below what the column shows, is checked off by another process.
        QProcess action;
        action.setProcessEnvironment(env);
        action.start(qEnvironmentVariable("QUILLET_ACTION_BINARY"),
                     {"toggle-task", last.toString(QUuid::WithoutBraces)});
        QVERIFY(action.waitForFinished(10000));
        QCOMPARE(action.exitCode(), 0);

        // The window takes it in (the column's count changes) and shows the same cards: what
        // changed is the count's row alone.
        QVERIFY(test::waitUntil([&] { return screen.grab() != scrolled; }, 10000));
        const QImage after = screenAtRest(screen);
        const auto changed = differingRows(scrolled, after);
        QVERIFY(changed);
        QVERIFY2(
            changed->second - changed->first < 40,
            qPrintable(
                QStringLiteral("rows %1 to %2 changed").arg(changed->first).arg(changed->second)));
        QCOMPARE(doneInStore(), 1);

        // Then a card in view is checked off with the pointer, in the window: it goes to the done
        // cards at the end, and the cards above it stay where they are. Its check circle is the
        // first ring below the middle, 68 px left of the column's middle (half the column, less
        // its padding, the card's and the circle's radius).
        const int circleX = middleX - 68;
        int ringTop = -1;
        for (int y = middleY + 40; y < middleY + 200 && ringTop < 0; ++y)
            if (qGray(after.pixel(circleX, y)) < 220) ringTop = y;
        QVERIFY2(ringTop > 0, "no check circle in view");
        run("xdotool",
            {"mousemove", "--sync", QString::number(circleX), QString::number(ringTop + 8)}, env);
        const QImage pointed = screenAtRest(screen);
        run("xdotool", {"click", "1"}, env);
        QVERIFY(test::waitUntil([&] { return screen.grab() != pointed; }, 10000));
        const QImage checked = screenAtRest(screen);
        QVERIFY(test::waitUntil([&] { return doneInStore() == 2; }, 5000)); // saved on its own
        const QRect above(middleX - 98, middleY - 150, 196, ringTop - 20 - (middleY - 150));
        const auto shifted = differingRows(pointed, checked, above);
        QVERIFY2(!shifted, qPrintable(QStringLiteral("rows %1 to %2 above the card changed")
                                          .arg(shifted ? shifted->first : 0)
                                          .arg(shifted ? shifted->second : 0)));
        QVERIFY(differingRows(pointed, checked, QRect(middleX - 98, ringTop, 196, 200)));
    }
};

QUILLET_TEST_MAIN(WeekEndToEndTest)
#include "test_week_e2e.moc"
