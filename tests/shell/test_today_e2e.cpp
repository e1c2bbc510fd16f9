// The Today page through the real program in a private X server, driven by xdotool as a user
// would: a task planned on today, Down to select it, space to complete it; the store has it
// done a moment later. Skipped where Xvfb or xdotool is not installed.
#include "model/calendar.h"
#include "model/model_container.h"
#include "test_support.h"
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace quillet;

namespace {

QString storePathUnder(const QString& dataHome) {
    return dataHome + QStringLiteral("/Quillet/Quillet/Fernly.store");
}

// A display number no X server uses yet.
QString freeDisplay() {
    // A display is free when neither its socket nor its lock file exists under /tmp. If all of
    // displays 140 to 199 are taken, the result is empty and the test fails at its check.
    for (int n = 140; n < 200; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    return QString();
}

// Runs xdotool with these arguments on the display; its standard output.
QString xdotool(const QString& display, const QStringList& args) {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    run.setProcessEnvironment(env);
    // Waits up to 10 s for xdotool to finish. Its trimmed output is returned even if the run
    // failed, in which case it is usually empty.
    run.start(QStringLiteral("xdotool"), args);
    run.waitForFinished(10000);
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

std::optional<QDateTime> completedAtInStore(const QString& path, const QUuid& id) {
    // Opens a fresh container on each call, so every poll reads what is on disk now rather than a
    // cached context. The result is empty when no task has the id.
    ModelContainer store(path);
    for (const auto& task : store.mainContext().tasks())
        if (task->id() == id) return task->completedAt();
    return std::nullopt;
}

} // namespace

class TodayEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void spaceOnTheSelectedTaskCompletesItInTheStore() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs Xvfb and xdotool");
        QTemporaryDir home;
        const QString dataHome = home.path() + QStringLiteral("/data");
        const QString storePath = storePathUnder(dataHome);
        QVERIFY(QDir().mkpath(QFileInfo(storePath).path()));
        QUuid id;
        {
            ModelContainer store(storePath);
            // Planned at the start of today so the task shows on the Today page. The store is
            // closed before the program starts, leaving the program as its only user.
            auto task = std::make_shared<TodoTask>(QStringLiteral("Water the plants"), 5,
                                                   startOfDay(QDateTime::currentDateTime()));
            id = task->id();
            store.mainContext().insert(task);
            store.mainContext().save();
        }

        const QString display = freeDisplay();
        QVERIFY(!display.isEmpty());
        QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"),
                   {display, "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        QVERIFY(xvfb.waitForStarted(5000));
        auto stopServer = qScopeGuard([&] {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        });
        // Xvfb having started doesn't mean it is accepting connections. Its socket file appearing
        // is the sign that clients can connect.
        QVERIFY(test::waitUntil(
            [&] { return QFileInfo::exists("/tmp/.X11-unix/X" + display.mid(1)); }, 5000));

        QProcess quillet;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing any platform the test run set makes the program use the X display named below.
        // The XDG folders point its store at storePath.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        quillet.setProcessEnvironment(env);
        quillet.start(qEnvironmentVariable("QUILLET_BINARY"), {});
        QVERIFY(quillet.waitForStarted(5000));
        // Scope guards run in reverse order, so the program is terminated, or killed after 5 s,
        // before the X server it draws on is stopped.
        auto stopProgram = qScopeGuard([&] {
            quillet.terminate();
            if (!quillet.waitForFinished(5000)) quillet.kill();
        });

        QString window;
        QVERIFY(test::waitUntil(
            [&] {
                // xdotool prints one window id per line; the first visible window named Quillet is
                // used. An empty result keeps the wait polling for up to 15 s.
                window = xdotool(display, {"search", "--onlyvisible", "--name", "Quillet"})
                             .split('\n')
                             .value(0);
                return !window.isEmpty();
            },
            15000));
        xdotool(display, {"windowfocus", "--sync", window});
        // The half-second pause gives the focused window time to take keyboard input before the
        // keys are sent.
        QTest::qWait(500);
        xdotool(display, {"key", "Down"});
        xdotool(display, {"key", "space"});

        // The delayed check, then the autosave: within a couple of seconds the store has it.
        QVERIFY(
            test::waitUntil([&] { return completedAtInStore(storePath, id).has_value(); }, 5000));
    }
};

QUILLET_TEST_MAIN(TodayEndToEndTest)
#include "test_today_e2e.moc"
