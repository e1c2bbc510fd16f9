// Notification permission on this desktop: granted when the notification service answers on the
// session bus, refused otherwise. Runs against a private bus of its own.
#include "platform/notification_permission.h"
#include "test_support.h"
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>

using namespace quillet;

namespace {

// Stands in for a desktop notification daemon.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    // Q_SCRIPTABLE is what lets ExportScriptableSlots publish this method on the bus.
    Q_SCRIPTABLE QString GetServerInformation() { return QStringLiteral("fake"); }
};

// Claimed by the second connection in grantedWhenTheServiceAnswers and released before it ends, so
// the other cases see no owner.
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");

} // namespace

class NotificationPermissionTest : public QObject {
    Q_OBJECT
    QTemporaryDir busDir;
    // The private dbus-daemon, started in initTestCase and killed in cleanupTestCase.
    QProcess bus;
    // The address the daemon printed, used both as the session bus and for the service's own
    // connection.
    QString address;

    // Asks and waits for the answer.
    std::optional<bool> ask(QObject* context) {
        // Left empty when no answer comes within 15 s, so a timeout fails the comparisons
        // differently from a refusal.
        std::optional<bool> granted;
        DesktopNotificationPermission().request(context, [&](bool g) { granted = g; });
        test::waitUntil([&] { return granted.has_value(); }, 15000);
        return granted;
    }

private slots:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) QSKIP("dbus-daemon is not installed");
        // A bus of its own: no activatable services, anyone on it may do anything.
        const QString config = busDir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The daemon listens on a socket in the temporary directory, allows EXTERNAL
        // authentication, and lets any peer send to and own any name.
        file.write(QStringLiteral("<busconfig><type>session</type>"
                                  "<listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                  "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                  "</busconfig>")
                       .arg(busDir.path())
                       .toUtf8());
        file.close();
        bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address")});
        QVERIFY(bus.waitForReadyRead(10000));
        // With --print-address the daemon's first output line is its address.
        address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        // Read when the session bus is first used, which is below.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase() {
        // Nothing to kill when the case was skipped before the daemon started.
        if (bus.state() == QProcess::NotRunning) return;
        bus.kill();
        bus.waitForFinished();
    }

    void refusedWhileNoServiceAnswers() {
        QObject context;
        QCOMPARE(ask(&context), std::optional<bool>(false));
    }

    void grantedWhenTheServiceAnswers() {
        // A separately named connection, so the service is owned by a peer other than the session
        // bus the check uses.
        QDBusConnection daemonSide = QDBusConnection::connectToBus(address, QStringLiteral("fake"));
        QVERIFY(daemonSide.isConnected());
        FakeNotificationService service;
        QVERIFY(daemonSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                          &service, QDBusConnection::ExportScriptableSlots));
        QVERIFY(daemonSide.registerService(serviceName));
        QObject context;
        QCOMPARE(ask(&context), std::optional<bool>(true));
        daemonSide.unregisterService(serviceName);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
    }

    void noAnswerAfterTheAskerIsGone() {
        // The context is destroyed before the answer can arrive; after 300 ms the callback must
        // still not have run.
        bool answered = false;
        auto context = std::make_unique<QObject>();
        DesktopNotificationPermission().request(context.get(), [&](bool) { answered = true; });
        context.reset();
        QTest::qWait(300);
        QVERIFY(!answered);
    }
};

QUILLET_TEST_MAIN(NotificationPermissionTest)
#include "test_notification_permission.moc"
