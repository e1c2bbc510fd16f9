// The real program's windows in a private X server, with and without a window manager, driven
// as a user (xdotool) and as the reminder helper (Activate on the session bus) would: Settings
// closes from the keyboard, and a reminder's click brings a minimised window back, raised and
// focused. Skipped where Xvfb, xdotool, xprop or dbus-daemon is missing; the managed rows need
// openbox.
#include "platform/bus_fixture.h"
#include "platform/window_activation.h"
#include "test_support.h"
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace quillet;
using test::installed;
using test::stop;

namespace {

// An X server of its own, an optional window manager on it, a session bus and the program.
class Desktop {
public:
    ~Desktop() {
        stop(program_);
        stop(manager_);
        stop(server_);
    }

    // Starts the server (and openbox when `managed`); false when something doesn't come up.
    bool start(bool managed) {
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1400x900x24",
                                               "-nolisten", "tcp", "-noreset"});
        if (!server_.waitForStarted(5000) ||
            !test::waitUntil([&] { return server_.canReadLine(); }, 15000))
            return false;
        display_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine()).trimmed();
        if (!bus_.start()) return false;
        if (!managed) return true;
        manager_.setProcessEnvironment(environment());
        manager_.start(QStringLiteral("openbox"), {"--sm-disable"});
        // Running for good once it has said so on the root window.
        return manager_.waitForStarted(5000) &&
               test::waitUntil(
                   [&] {
                       return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"})
                           .contains("window id");
                   },
                   15000);
    }

    // Starts the program on a fresh home; the id of its main window once it is on screen.
    QString startProgram() {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HOME"), home_.path());
        for (const char* folder : {"DATA", "CONFIG", "CACHE", "STATE"})
            env.insert(QStringLiteral("XDG_%1_HOME").arg(QLatin1String(folder)),
                       home_.filePath(QString::fromLatin1(folder).toLower()));
        program_.setProcessEnvironment(env);
        program_.start(qEnvironmentVariable("QUILLET_BINARY"), {});
        QString window;
        test::waitUntil([&] { return !(window = shownWindow("^Quillet$")).isEmpty(); }, 30000);
        return window;
    }

    // The first viewable top-level window whose name matches `name`, or nothing.
    QString shownWindow(const QString& name) {
        return run("xdotool", {"search", "--onlyvisible", "--name", name}).split('\n').value(0);
    }

    QString run(const char* tool, const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QString::fromLatin1(tool), args);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Whether the window manager has `window` iconic, as ICCCM's WM_STATE and EWMH's hidden
    // state say.
    bool minimised(const QString& window) {
        return run("xprop", {"-id", window, "WM_STATE"}).contains("Iconic") ||
               run("xprop", {"-id", window, "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN");
    }
    bool normal(const QString& window) {
        return run("xprop", {"-id", window, "WM_STATE"}).contains("window state: Normal") &&
               !run("xprop", {"-id", window, "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN");
    }
    // Whether `window` has the keyboard (asked of the server, so also without a manager).
    bool focused(const QString& window) { return run("xdotool", {"getwindowfocus"}) == window; }

    // What the reminder helper does when a reminder is clicked.
    bool activate() {
        QDBusConnection connection = bus_.connect(QStringLiteral("helper"));
        QDBusMessage call = QDBusMessage::createMethodCall(
            WindowActivation::serviceName, WindowActivation::objectPath,
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
        call << QVariantMap();
        const QDBusMessage reply = connection.call(call, QDBus::Block, 10000);
        QDBusConnection::disconnectFromBus(QStringLiteral("helper"));
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    // Whether the program answers on the bus yet (it does right after its first frame).
    bool published() {
        QDBusConnection connection = bus_.connect(QStringLiteral("look"));
        const QDBusMessage reply = connection.call(
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "NameHasOwner")
            << WindowActivation::serviceName);
        QDBusConnection::disconnectFromBus(QStringLiteral("look"));
        return reply.arguments().value(0).toBool();
    }

    QProcess& program() { return program_; }

private:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        return env;
    }

    QProcess server_;
    QProcess manager_;
    QProcess program_;
    test::PrivateBus bus_;
    QTemporaryDir home_;
    QString display_;
};

bool canRun(bool managed) {
    return installed("Xvfb") && installed("xdotool") && installed("xprop") &&
           installed("dbus-daemon") && (!managed || installed("openbox"));
}

} // namespace

class WindowsOnXTest : public QObject {
    Q_OBJECT

private slots:
    void settingsClosesFromTheKeyboard_data() {
        QTest::addColumn<bool>("managed");
        QTest::addColumn<QString>("keys");
        QTest::newRow("no window manager, Escape") << false << "Escape";
        QTest::newRow("no window manager, Ctrl+W") << false << "ctrl+w";
        QTest::newRow("openbox, Escape") << true << "Escape";
        QTest::newRow("openbox, Ctrl+W") << true << "ctrl+w";
    }
    void settingsClosesFromTheKeyboard() {
        QFETCH(bool, managed);
        QFETCH(QString, keys);
        if (!canRun(managed)) QSKIP("needs Xvfb, xdotool, xprop, dbus-daemon (and openbox)");
        Desktop desktop;
        QVERIFY(desktop.start(managed));
        const QString window = desktop.startProgram();
        QVERIFY(!window.isEmpty());
        desktop.run("xdotool", {"windowfocus", "--sync", window});

        QString settings;
        QVERIFY(test::waitUntil(
            [&] {
                // Asked again until it shows: the first key may come before the window has
                // the keyboard.
                desktop.run("xdotool", {"key", "--clearmodifiers", "ctrl+comma"});
                return !(settings = desktop.shownWindow("^Settings$")).isEmpty();
            },
            15000));
        QVERIFY(test::waitUntil([&] { return desktop.focused(settings); }, 5000));
        desktop.run("xdotool", {"key", "--clearmodifiers", keys});
        QVERIFY(test::waitUntil([&] { return desktop.shownWindow("^Settings$").isEmpty(); }));
        // Only Settings went: the program and its window stay.
        QCOMPARE(desktop.shownWindow("^Quillet$"), window);
        QCOMPARE(desktop.program().state(), QProcess::Running);
    }

    void activateBringsBackAMinimisedWindow() {
        if (!canRun(true)) QSKIP("needs Xvfb, xdotool, xprop, dbus-daemon and openbox");
        Desktop desktop;
        QVERIFY(desktop.start(true));
        const QString window = desktop.startProgram();
        QVERIFY(!window.isEmpty());
        QVERIFY(test::waitUntil([&] { return desktop.published(); }, 15000));

        desktop.run("xdotool", {"windowminimize", "--sync", window});
        QVERIFY(test::waitUntil([&] { return desktop.minimised(window); }, 5000));
        QVERIFY(!desktop.focused(window));

        QVERIFY(desktop.activate());
        QVERIFY(test::waitUntil([&] { return desktop.normal(window); }, 5000));
        QVERIFY(test::waitUntil([&] { return desktop.focused(window); }, 5000));
        QCOMPARE(desktop.shownWindow("^Quillet$"), window);
    }

    // Covered by another window rather than minimised: raised above it and focused.
    void activateRaisesACoveredWindow() {
        if (!canRun(true)) QSKIP("needs Xvfb, xdotool, xprop, dbus-daemon and openbox");
        Desktop desktop;
        QVERIFY(desktop.start(true));
        const QString window = desktop.startProgram();
        QVERIFY(!window.isEmpty());
        QVERIFY(test::waitUntil([&] { return desktop.published(); }, 15000));
        // Settings, in front and focused, stands in for any other program's window.
        QString settings;
        QVERIFY(test::waitUntil(
            [&] {
                desktop.run("xdotool", {"key", "--clearmodifiers", "ctrl+comma"});
                return !(settings = desktop.shownWindow("^Settings$")).isEmpty();
            },
            15000));
        QVERIFY(test::waitUntil([&] { return desktop.focused(settings); }, 5000));

        QVERIFY(desktop.activate());
        QVERIFY(test::waitUntil([&] { return desktop.focused(window); }, 5000));
    }
};

QUILLET_TEST_MAIN(WindowsOnXTest)
#include "test_windows_on_x.moc"
