// The real program started again and again in a private X server while busy threads keep the
// processors loaded: alone, under a window manager that runs already, and under one that starts
// at the same moment as the program (which now and then drops the first request to show a
// window). Every start puts the window on screen and leaves it there. A few starts each by
// default; QUILLET_START_SOAK_RUNS=200 (for example) makes it a soak. Skipped where Xvfb or
// xdotool is not installed; the managed rows need openbox.
#include "test_support.h"
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <thread>

using quillet::test::installed;
using quillet::test::stop;

namespace {

constexpr int defaultRuns = 4;
constexpr int mapTimeoutMs = 30000; // far beyond a start under load; a lost window never maps
constexpr int stillShownAfterMs = 400;

QProcessEnvironment displayEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

// Whether a top-level window named "Quillet" is viewable on the display.
bool windowShown(const QString& display) {
    QProcess search;
    search.setProcessEnvironment(displayEnvironment(display));
    search.start(QStringLiteral("xdotool"),
                 {"search", "--onlyvisible", "--name", QStringLiteral("^Quillet$")});
    search.waitForFinished(10000);
    return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

// Whether a window manager has taken the display (it names its check window on the root).
bool managerIsUp(const QString& display) {
    QProcess prop;
    prop.setProcessEnvironment(displayEnvironment(display));
    prop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
    prop.waitForFinished(10000);
    return prop.readAllStandardOutput().contains("window id");
}

// Waits for `condition`, asking again every 50 ms, for at most `ms`.
template <typename F> bool pollUntil(F condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

// Two spinning threads, for as long as it lives.
class Load {
public:
    Load() {
        for (int i = 0; i < 2; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~Load() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

enum class WindowManager { none, running, starting };

} // namespace

Q_DECLARE_METATYPE(WindowManager)

class StartMapsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowIsOnScreenAfterEveryStart_data() {
        QTest::addColumn<WindowManager>("manager");
        QTest::newRow("no window manager") << WindowManager::none;
        QTest::newRow("openbox running") << WindowManager::running;
        QTest::newRow("openbox starting with the program") << WindowManager::starting;
    }
    void windowIsOnScreenAfterEveryStart() {
        QFETCH(WindowManager, manager);
        if (!installed("Xvfb") || !installed("xdotool") || !installed("xprop"))
            QSKIP("needs Xvfb, xdotool and xprop");
        if (manager != WindowManager::none && !installed("openbox")) QSKIP("needs openbox");
        const int runs = qEnvironmentVariableIsSet("QUILLET_START_SOAK_RUNS")
                             ? qEnvironmentVariableIntValue("QUILLET_START_SOAK_RUNS")
                             : defaultRuns;

        // The server picks a free display and writes its number on its standard output.
        QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1400x900x24",
                                            "-nolisten", "tcp", "-noreset"});
        auto stopServer = qScopeGuard([&] { stop(xvfb); });
        QVERIFY(xvfb.waitForStarted(5000));
        QVERIFY(pollUntil(
            [&] {
                xvfb.waitForReadyRead(100);
                return xvfb.canReadLine();
            },
            15000));
        const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();

        QProcess wm;
        wm.setProcessEnvironment(displayEnvironment(display));
        auto stopManager = qScopeGuard([&] { stop(wm); });
        const auto startManager = [&] {
            wm.start(QStringLiteral("openbox"), {"--sm-disable"});
            return wm.waitForStarted(5000);
        };
        if (manager == WindowManager::running) {
            QVERIFY(startManager());
            // Running for good once it has said so on the root window.
            QVERIFY(pollUntil([&] { return managerIsUp(display); }, 15000));
        }

        QTemporaryDir home;
        QProcessEnvironment env = displayEnvironment(display);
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

        Load load;
        for (int run = 1; run <= runs; ++run) {
            if (manager == WindowManager::starting) {
                stop(wm);
                QVERIFY(startManager()); // and the program right after it, without waiting
            }
            QProcess quillet;
            quillet.setProcessEnvironment(env);
            quillet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            quillet.start(qEnvironmentVariable("QUILLET_BINARY"), {});
            auto stopProgram = qScopeGuard([&] { stop(quillet); });
            QVERIFY(quillet.waitForStarted(10000));
            const bool shown = pollUntil([&] { return windowShown(display); }, mapTimeoutMs);
            QVERIFY2(shown,
                     qPrintable(
                         QStringLiteral("start %1 of %2: no window on screen").arg(run).arg(runs)));
            // Shown for good: the work after the first frame does not take it down.
            QThread::msleep(stillShownAfterMs);
            QVERIFY2(
                windowShown(display),
                qPrintable(
                    QStringLiteral("start %1 of %2: the window went away").arg(run).arg(runs)));
            QCOMPARE(quillet.state(), QProcess::Running);
        }
    }
};

QUILLET_TEST_MAIN(StartMapsWindowTest)
#include "test_start_maps_window.moc"
