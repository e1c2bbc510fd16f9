// The desktop's light or dark preference read from the portal without waiting for it.
#include "platform/appearance_portal.h"
#include "portal_fixture.h"
#include "test_support.h"
#include <QElapsedTimer>
#include <QSignalSpy>

using namespace quillet;

// Each test builds its own private bus and fake portal in init and drops them in cleanup, so a
// Read held in one test, or a portal name taken there, cannot reach the next.
class AppearancePortalTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::PrivateBus> bus;
    std::unique_ptr<test::FakePortal> portal;
    QStringList connectionNames;

    // A fresh connection, so no call of one test reaches the next.
    QDBusConnection newConnection() {
        // Names count up from connection-0 within a test, so every call gives a new connection;
        // cleanup disconnects each of them by these names before the bus itself goes.
        connectionNames << QStringLiteral("connection-%1").arg(connectionNames.size());
        return bus->connect(connectionNames.last());
    }

private slots:
    void init() {
        bus = std::make_unique<test::PrivateBus>();
        if (!bus->start()) QSKIP("dbus-daemon is not available");
        portal = std::make_unique<test::FakePortal>();
    }
    void cleanup() {
        for (const QString& name : connectionNames)
            QDBusConnection::disconnectFromBus(name);
        connectionNames.clear();
        // The portal goes before the bus it served on.
        portal.reset();
        bus.reset();
    }

    void answerAndChangesArrive_data() {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << 1u << true;
        QTest::newRow("light") << 2u << false;
        QTest::newRow("no preference") << 0u << false;
    }
    void answerAndChangesArrive() {
        QFETCH(uint, scheme);
        QFETCH(bool, dark);
        // Set before serve, so the very first Read is answered with this row's scheme.
        portal->scheme = scheme;
        QVERIFY(portal->serve(newConnection()));
        AppearancePortal appearance(newConnection());
        QSignalSpy spy(&appearance, &AppearancePortal::schemeChanged);
        appearance.start();
        QVERIFY(spy.wait(3000));
        QCOMPARE(spy.takeFirst().at(0).toBool(), dark);

        // Announces the opposite of the row's answer: the dark row sends 2, the others send 1. In
        // the no-preference row the first signal is false, then 1 is announced and the second
        // signal is true.
        portal->announce(dark ? 2 : 1);
        QVERIFY(spy.wait(3000));
        QCOMPARE(spy.takeFirst().at(0).toBool(), !dark);
    }

    void stalledPortalCostsNothingAndItsLateAnswerCounts() {
        portal->stalled = true;
        QVERIFY(portal->serve(newConnection()));
        AppearancePortal appearance(newConnection());
        QSignalSpy spy(&appearance, &AppearancePortal::schemeChanged);
        QElapsedTimer clock;
        clock.start();
        appearance.start();
        // start has to return within a second even though the portal holds the Read unanswered.
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(test::waitUntil([&] { return portal->reads == 1; }));
        // Gives the held call time to show that it alone raises no signal.
        QTest::qWait(100);
        QCOMPARE(spy.count(), 0);
        portal->answerHeld();
        QVERIFY(spy.wait(3000));
        // The scheme was never changed, so the late answer carries 1, which reads as dark.
        QCOMPARE(spy.takeFirst().at(0).toBool(), true);
    }

    void changeBeforeTheAnswerWins() {
        portal->stalled = true;
        QVERIFY(portal->serve(newConnection()));
        AppearancePortal appearance(newConnection());
        QSignalSpy spy(&appearance, &AppearancePortal::schemeChanged);
        appearance.start();
        QVERIFY(test::waitUntil([&] { return portal->reads == 1; }));
        portal->announce(2);
        QVERIFY(spy.wait(3000));
        QCOMPARE(spy.takeFirst().at(0).toBool(), false);
        // If the older, held answer were taken, it would bring a true signal; the count of 0 below
        // shows that it is dropped.
        portal->scheme = 1; // the held answer is older than the change
        portal->answerHeld();
        QTest::qWait(200);
        QCOMPARE(spy.count(), 0);
    }

    // serve is never called, so nothing owns the portal's name and no answer ever comes.
    void noPortalMeansNoAnswer() {
        AppearancePortal appearance(newConnection());
        QSignalSpy spy(&appearance, &AppearancePortal::schemeChanged);
        appearance.start();
        QTest::qWait(200);
        QCOMPARE(spy.count(), 0);
    }
};

QUILLET_TEST_MAIN(AppearancePortalTest)
#include "test_appearance_portal.moc"
