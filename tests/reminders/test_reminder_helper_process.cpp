/*
 * Runs the real reminder helper binary, and in some tests the window binary, as child processes on
 * a private session bus. The fake notification service is registered from this process.
 * environment() points each child's configuration, data and cache folders into a per-test
 * temporary home and, when given a moment, preloads libfaketime to shift the child's clock.
 * writeSettings and writePending lay down the files a window would write, and start() launches
 * each process and keeps it. cleanup() ends the helper by its bus name, then every kept process.
 */
#include "model/reminders.h"
#include "model/settings.h"
#include "notification_service_fixture.h"
#include "platform/desktop_notification_center.h"
#include "platform/reminder_autostart.h"
#include "platform/window_activation.h"
#include "test_support.h"
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <csignal>

using namespace quillet;

namespace {

// The clock of a child process is moved with libfaketime, by a whole number of seconds, so that
// it reads `at` now (give or take the current second's fraction).
QString fakeTimeLibrary() {
    // Multiarch folders are tried first, then the plain path. An empty result makes initTestCase
    // skip the whole test case.
    const QStringList found =
        QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs);
    for (const QString& arch : found) {
        const QString library = QStringLiteral("/usr/lib/%1/faketime/libfaketime.so.1").arg(arch);
        if (QFile::exists(library)) return library;
    }
    return QFile::exists(QStringLiteral("/usr/lib/faketime/libfaketime.so.1"))
               ? QStringLiteral("/usr/lib/faketime/libfaketime.so.1")
               : QString();
}

// Read once at static initialisation. An empty value makes the tests that need the binary skip.
const QString helperBinary = qEnvironmentVariable("QUILLET_REMINDERS_BINARY");
const QString windowBinary = qEnvironmentVariable("QUILLET_BINARY");

// The session a process belongs to, from /proc; -1 when it can't be read.
qint64 sessionOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // pid (name) state ppid pgrp session …, the name in parentheses possibly with spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 3 ? fields[3].toLongLong() : -1;
}

// Where the standard input, output and error of a process lead.
QStringList standardFilesOf(qint64 pid) {
    QStringList targets;
    // Each of fds 0 to 2 is a symbolic link under /proc. symLinkTarget gives an empty string when
    // the link can't be read.
    for (int fd = 0; fd < 3; ++fd)
        targets << QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd));
    return targets;
}

QString entryOf(const QString& file) {
    QFile in(file);
    // A missing file gives an empty string, so content checks on it fail rather than throw.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

} // namespace

// The real quillet-reminders (and the window) as separate processes on a private session bus,
// with a stand-in notification service and their clocks set to a chosen moment.
class ReminderHelperProcessTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<test::PrivateBus> bus;
    test::FakeNotificationService* service = nullptr;
    // Owns every started process so that cleanup() can terminate each one and wait for it.
    std::vector<std::unique_ptr<QProcess>> processes;

    QString config() const { return home->filePath("config"); }
    QString settingsFile() const { return config() + "/Quillet/Quillet.conf"; }
    // These are the files the children read, given the XDG_CONFIG_HOME set in environment().
    QString pendingFile() const { return config() + "/Quillet/notifications.json"; }

    QProcessEnvironment environment(const QDateTime& at) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config());
        env.insert("XDG_DATA_HOME", home->filePath("data"));
        env.insert("XDG_CACHE_HOME", home->filePath("cache"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus->address());
        // Points the system bus at a socket that doesn't exist, so no child reaches the real one.
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
        // The offscreen platform lets the window run without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // An invalid `at`, as `{}` gives, leaves the child's clock real.
        if (at.isValid()) {
            env.insert("LD_PRELOAD", fakeTimeLibrary());
            // FAKETIME takes a signed offset in seconds. A moment 90 s ahead gives "+90", and one
            // 90 s behind gives "-90" because the number carries its own minus.
            env.insert("FAKETIME", QStringLiteral("%1%2")
                                       .arg(QDateTime::currentDateTime().secsTo(at) < 0 ? "" : "+")
                                       .arg(QDateTime::currentDateTime().secsTo(at)));
            // Only the wall clock is shifted, so the child's monotonic timers run at real speed.
            env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        }
        return env;
    }
    QProcess* start(const QString& program, const QDateTime& at) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(at));
        process->start(program, {});
        processes.push_back(std::move(process));
        return processes.back().get();
    }
    void writeSettings(qint64 morning, qint64 evening) {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue("morningMinutes", morning);
        settings.setValue("eveningMinutes", evening);
    }
    // What the window writes when it schedules at `at`.
    void writePending(qint64 morning, qint64 evening, const QDateTime& at) {
        DesktopNotificationCenter center(pendingFile(), [at] { return at; });
        scheduleReminders(morning, evening, 0, 0, center, at, 1);
    }
    bool helperRuns() const {
        // A helper is taken to be running while its bus name is registered on the private bus.
        return bus->connection().interface()->isServiceRegistered(reminderHelperBusName).value();
    }
    // Ends the helper, wherever it was started from.
    void endHelper() {
        // The pid comes from the bus daemon. An error or a pid of 0 sends no signal, and the wait
        // below then fails after 5 s if the name stays.
        const auto pid = bus->connection().interface()->servicePid(reminderHelperBusName);
        if (pid.isValid() && pid.value() > 0) ::kill(pid_t(pid.value()), SIGTERM);
        QVERIFY(test::waitUntil([&] { return !helperRuns(); }, 5000));
    }
    // Only the day and time vary between tests. Days 4 and 7 are the ones the comments call
    // Tuesday and Friday.
    static QDateTime at(int day, int hour, int minute, int second) {
        return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second));
    }

private slots:
    void initTestCase() {
        if (helperBinary.isEmpty()) QSKIP("QUILLET_REMINDERS_BINARY is not set");
        if (fakeTimeLibrary().isEmpty()) QSKIP("libfaketime is not installed");
    }
    void init() {
        home = std::make_unique<QTemporaryDir>();
        bus = std::make_unique<test::PrivateBus>();
        if (!bus->start()) QSKIP("dbus-daemon is not available");
        service = new test::FakeNotificationService;
        // Served before any child starts, so a helper sees a service from its first check.
        QVERIFY(test::serveNotifications(*bus, service));
    }
    void cleanup() {
        // The window may have started the helper rather than start(), so the helper is ended by
        // its bus name before the kept processes.
        if (bus && helperRuns()) endHelper();
        for (auto& process : processes) {
            process->terminate();
            process->waitForFinished(5000);
        }
        processes.clear();
        bus.reset();
    }

    void shownAtItsMinuteWithTheWindowClosed() {
        writeSettings(480, -1);
        writePending(480, -1, at(4, 7, 0, 0));
        // Two seconds before 08:00 by the child's clock. The 8-second limit covers start-up plus
        // that wait.
        start(helperBinary, at(4, 7, 59, 58));
        QVERIFY(test::waitUntil([&] { return service->shown().size() == 1; }, 8000));
        QCOMPARE(service->titles(), QStringList{"Good morning"});
        QCOMPARE(service->shown().front().app, QStringLiteral("Quillet"));
        QCOMPARE(service->shown().front().icon, QStringLiteral("quillet"));
    }

    void notShownWhenSwitchedOffAMinuteBefore() {
        writeSettings(480, -1);
        writePending(480, -1, at(4, 7, 0, 0));
        // Started four seconds before 08:00, so the files change while the morning reminder is
        // still pending.
        start(helperBinary, at(4, 7, 59, 56));
        QVERIFY(test::waitUntil([&] { return helperRuns(); }, 3000));
        // Switched to an evening reminder at the same minute instead: only that one shows.
        writeSettings(-1, 480);
        // The requests are rewritten as of 07:59, with the evening reminder at 480 minutes, which
        // is due at 08:00.
        writePending(-1, 480, at(4, 7, 59, 0));
        QVERIFY(test::waitUntil([&] { return service->shown().size() == 1; }, 8000));
        // The extra second gives a morning reminder delivered by mistake time to arrive before the
        // titles are compared.
        QTest::qWait(1000);
        QCOMPARE(service->titles(), QStringList{"Evening check-in"});
    }

    void noBurstAfterDaysAway() {
        writeSettings(480, 1260);
        writePending(480, 1260, at(4, 7, 0, 0)); // Tuesday's week of requests
        start(helperBinary, at(7, 7, 59, 58));   // back on Friday morning
        QVERIFY(test::waitUntil([&] { return service->shown().size() == 1; }, 8000));
        QTest::qWait(1000);
        QCOMPARE(service->titles(), QStringList{"Good morning"}); // Friday's, and no other
    }

    void oneDeliveryWhenTheWindowAndTheHelperBothRun() {
        const QString program = qEnvironmentVariable("QUILLET_BINARY");
        if (program.isEmpty()) QSKIP("QUILLET_BINARY is not set");
        writeSettings(480, -1);
        // The window schedules at its start and starts the helper itself.
        start(program, at(4, 7, 59, 48));
        QVERIFY(test::waitUntil([&] { return helperRuns(); }, 10000));
        // Either process could show the reminder. Exactly one Notify is required, and the pause
        // below gives a duplicate time to arrive.
        QVERIFY(test::waitUntil([&] { return service->shown().size() == 1; }, 15000));
        QTest::qWait(1500);
        QCOMPARE(service->titles(), QStringList{"Good morning"});
        // It is started at login from where this window was started.
        const QString entry = entryOf(config() + "/autostart/quillet-reminders.desktop");
        // The Exec line must hold the helper's absolute path alone between newlines, so a value
        // with anything added after the path fails.
        QVERIFY2(entry.contains("\nExec=" + QFileInfo(helperBinary).absoluteFilePath() + "\n"),
                 qPrintable(entry));
        QVERIFY(entry.contains("\nX-GNOME-Autostart-enabled=true\n"));
    }

    void aSecondStartEndsQuietly() {
        writeSettings(480, -1);
        // No `at` is given, so the real clock is used; only start-up matters here.
        start(helperBinary, {});
        QVERIFY(test::waitUntil([&] { return helperRuns(); }, 3000));
        QProcess* second = start(helperBinary, {});
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitCode(), 0);
        // Here ending quietly means exit code 0 with nothing on standard error, while the first
        // helper keeps its name.
        QCOMPARE(second->readAllStandardError(), QByteArray());
        QVERIFY(helperRuns());
    }

    void theHelperEndsWhenBothRemindersAreTurnedOff() {
        // Only the evening reminder is on, so the helper stays running until both are off.
        writeSettings(-1, 1260);
        QProcess* helper = start(helperBinary, {});
        QVERIFY(test::waitUntil([&] { return helperRuns(); }, 3000));
        writeSettings(-1, -1);
        // The helper must notice the settings change and exit on its own with code 0.
        QVERIFY(helper->waitForFinished(5000));
        QCOMPARE(helper->exitCode(), 0);
        QVERIFY(!helperRuns());
    }

    // The window's side, in this process: the autostart entry and the helper follow the
    // reminder settings.
    void theEntryAndTheHelperFollowTheReminderSettings() {
        // Set so that code in this process that uses the session bus reaches the private bus where
        // the helper is looked for.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        const QString file = reminderAutostartFile();
        ReminderAutostart autostart(helperBinary);
        autostart.update();
        QVERIFY(!QFile::exists(file));
        // Setting a minute alone makes the entry appear and the helper start, with no further
        // update() call.
        Settings::shared().setMorningMinutes(480);
        QCOMPARE(entryOf(file), reminderAutostartEntry(helperBinary));
        QVERIFY(test::waitUntil([&] { return helperRuns(); }, 5000)); // started at once
        Settings::shared().setMorningMinutes(465); // still on: one helper, the same entry
        QVERIFY(QFile::exists(file));
        Settings::shared().setMorningMinutes(-1);
        // The entry is checked right after the setting changes, while the helper's end is polled
        // for.
        QVERIFY(!QFile::exists(file));
        QVERIFY(test::waitUntil([&] { return !helperRuns(); }, 5000)); // it ends by itself
    }

    // Whatever reads the window's output (a launcher's log, `quillet 2>&1 | tee log`) sees its
    // end when the window ends; the helper the window started goes on, in a session of its own.
    void theWindowsOutputEndsWithTheWindowWhileItsHelperRuns() {
        if (windowBinary.isEmpty()) QSKIP("QUILLET_BINARY is not set");
        writeSettings(480, -1);
        auto reader = std::make_unique<QProcess>();
        reader->setProcessEnvironment(environment({}));
        // "$0" is the window binary, passed as the script's first extra argument, which keeps a
        // path with spaces in one piece. cat reads until every writer to the pipe has closed it.
        reader->start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("\"$0\" 2>&1 | cat"), windowBinary});
        QProcess* pipeline = reader.get();
        processes.push_back(std::move(reader));
        const auto pidOf = [&](const QString& name) {
            const auto pid = bus->connection().interface()->servicePid(name);
            return pid.isValid() ? qint64(pid.value()) : qint64(0);
        };
        // Both processes are found through the owners of their bus names. Fifteen seconds allows
        // the window to start and then to start the helper.
        QVERIFY(test::waitUntil(
            [&] {
                return pidOf(reminderHelperBusName) > 0 && pidOf(WindowActivation::serviceName) > 0;
            },
            15000));
        const qint64 helper = pidOf(reminderHelperBusName);
        const qint64 window = pidOf(WindowActivation::serviceName);
        const QString null = QStringLiteral("/dev/null");
        // All of the helper's standard files lead to /dev/null, so the helper holds no end of the
        // window's pipe.
        QCOMPARE(standardFilesOf(helper), QStringList({null, null, null}));
        QVERIFY(sessionOf(helper) > 0);
        // A positive session id that differs from the window's shows the helper was put in a
        // session of its own.
        QVERIFY(sessionOf(helper) != sessionOf(window));

        ::kill(pid_t(window), SIGTERM);
        // The pipeline ends only once cat sees end of file, which needs every writer, the helper
        // included, to have closed the pipe.
        QVERIFY2(pipeline->waitForFinished(10000), "the window's output never ended");
        QVERIFY(helperRuns());
    }

    void theEntryNamesTheHelperAsOneArgument_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        // Each row pairs a path with its expected Exec value. Plain paths stay bare, and a space
        // brings quotes. A dollar sign, quote or backslash inside the quotes is escaped, and a
        // percent sign is doubled.
        QTest::newRow("plain") << "/usr/bin/quillet-reminders"
                               << "/usr/bin/quillet-reminders";
        QTest::newRow("a space") << "/home/a b/quillet-reminders"
                                 << "\"/home/a b/quillet-reminders\"";
        QTest::newRow("a dollar and a quote") << "/opt/$x\"y/quillet-reminders"
                                              << "\"/opt/\\\\$x\\\\\"y/quillet-reminders\"";
        QTest::newRow("a backslash") << "/opt/a\\b/q"
                                     << "\"/opt/a\\\\\\\\b/q\"";
        QTest::newRow("a percent sign") << "/opt/100%/q"
                                        << "/opt/100%%/q";
    }
    void theEntryNamesTheHelperAsOneArgument() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        // The argument is checked both alone and inside the whole entry, between newlines.
        QCOMPARE(desktopExecArgument(path), exec);
        QVERIFY(reminderAutostartEntry(path).contains("\nExec=" + exec + "\n"));
    }
};

QUILLET_CORE_TEST_MAIN(ReminderHelperProcessTest)
#include "test_reminder_helper_process.moc"
