#include "bus_fixture.h"
#include "platform/day_watcher.h"
#include "test_support.h"
#include <QDBusMessage>
#include <QSignalSpy>

using namespace quillet;

// Stands in for logind: owns its name so the program can follow its signals.
class FakeLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
};

class DayWatcherTest : public QObject {
    Q_OBJECT
    QDateTime now;

private slots:
    void tellsADayChangeOnceAcrossMidnight() {
        now = QDateTime(QDate(2025, 3, 4), QTime(23, 59, 58));
        DayWatcher watcher([this] { return now; }, false);
        QSignalSpy changed(&watcher, &DayWatcher::dayChanged);
        watcher.check();
        QCOMPARE(changed.count(), 0);
        now = QDateTime(QDate(2025, 3, 5), QTime(0, 0, 1));
        watcher.check();
        watcher.check();
        QCOMPARE(changed.count(), 1);
    }

    void theTimerNoticesTheNewDayOnItsOwn() {
        // Half a second before midnight when the watcher first looks, then at the real clock's
        // pace: however long the test took to get there, the watcher starts on the day before.
        const QDateTime start = QDateTime(QDate(2025, 3, 4), QTime(23, 59, 59, 500));
        QElapsedTimer elapsed;
        DayWatcher watcher(
            [&] {
                if (!elapsed.isValid()) elapsed.start();
                return start.addMSecs(elapsed.elapsed());
            },
            false);
        QSignalSpy changed(&watcher, &DayWatcher::dayChanged);
        QVERIFY(changed.wait(10000)); // a loaded machine may run the timer late
    }

    void wakingFromSleepIsTold() {
        test::PrivateBus bus;
        if (!bus.start()) QSKIP("dbus-daemon is not available");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
        QVERIFY(bus.serve(new FakeLogin, QStringLiteral("org.freedesktop.login1"),
                          QStringLiteral("/org/freedesktop/login1")));
        now = QDateTime(QDate(2025, 3, 4), QTime(12, 0));
        DayWatcher watcher([this] { return now; });
        QSignalSpy woke(&watcher, &DayWatcher::woke);
        auto send = [&](bool sleeping) {
            QDBusMessage signal =
                QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                           QStringLiteral("PrepareForSleep"));
            signal << sleeping;
            QVERIFY(bus.connection().send(signal));
        };
        send(true);
        send(false);
        QVERIFY(woke.wait(3000));
        QTest::qWait(100);
        QCOMPARE(woke.count(), 1);
    }
};

QUILLET_TEST_MAIN(DayWatcherTest)
#include "test_day_watcher.moc"
