#include "bus_fixture.h"
#include "model/reminders.h"
#include "platform/desktop_notification_center.h"
#include "test_support.h"
#include <QDBusConnection>
#include <QMutex>
#include <QSignalSpy>

using namespace quillet;

// Records what the program shows.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString title, body;
    };
    std::vector<Shown> shown() {
        QMutexLocker lock(&mutex);
        return shown_;
    }
public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        QMutexLocker lock(&mutex);
        shown_.push_back({summary, body});
        return uint(shown_.size());
    }
    QString GetServerInformation() { return QStringLiteral("fake"); }

private:
    QMutex mutex;
    std::vector<Shown> shown_;
};

class NotificationsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::PrivateBus> bus;
    FakeNotifications* fake = nullptr;
    std::unique_ptr<QTemporaryDir> dir;
    QDateTime now;

    QString file() const { return dir->filePath(QStringLiteral("notifications.json")); }
    std::unique_ptr<DesktopNotificationCenter> center() {
        return std::make_unique<DesktopNotificationCenter>(file(), [this] { return now; });
    }

private slots:
    void initTestCase() {
        bus = std::make_unique<test::PrivateBus>();
        if (!bus->start()) QSKIP("dbus-daemon is not available");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        fake = new FakeNotifications;
        QVERIFY(bus->serve(fake, QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications")));
    }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        now = QDateTime(QDate(2025, 3, 4), QTime(7, 59, 30));
    }

    void remindersAreDeliveredAtTheirTimesWithTheirTexts() {
        auto c = center();
        QSignalSpy delivered(c.get(), &DesktopNotificationCenter::delivered);
        scheduleReminders(480, 1260, 2, 5, *c, now, 1);
        QCOMPARE(c->pending().size(), size_t(14));
        c->deliverDue();
        QCOMPARE(delivered.count(), 0);

        now = QDateTime(QDate(2025, 3, 4), QTime(8, 0));
        c->deliverDue();
        now = QDateTime(QDate(2025, 3, 4), QTime(21, 0));
        c->deliverDue();
        QCOMPARE(delivered.count(), 2);
        QVERIFY(test::waitUntil([&] { return fake->shown().size() >= 2; }, 3000));
        const auto shown = fake->shown();
        QCOMPARE(shown[shown.size() - 2].title, QStringLiteral("Good morning"));
        QCOMPARE(shown[shown.size() - 2].body,
                 QStringLiteral("Today's list is ready. Add anything new."));
        QCOMPARE(shown.back().title, QStringLiteral("2 left today"));
        QCOMPARE(shown.back().body, QStringLiteral("Finish one more, or call it a day."));
        QCOMPARE(c->pending().size(), size_t(12));
    }

    void aRequestPastWhenAddedIsNotDelivered() {
        now = QDateTime(QDate(2025, 3, 4), QTime(22, 0));
        auto c = center();
        QSignalSpy delivered(c.get(), &DesktopNotificationCenter::delivered);
        scheduleReminders(480, 1260, 0, 0, *c, now, 1);
        QCOMPARE(c->pending().size(), size_t(12)); // today's morning and evening have passed
        c->deliverDue();
        QCOMPARE(delivered.count(), 0);
    }

    void turningAReminderOffRemovesItsRequests() {
        auto c = center();
        scheduleReminders(480, 1260, 0, 0, *c, now, 1);
        scheduleReminders(-1, 1260, 0, 0, *c, now, 1);
        QCOMPARE(c->pending().size(), size_t(7));
        for (const auto& request : c->pending())
            QVERIFY(request.identifier.startsWith(QLatin1String("evening-")));
    }

    void aRestartKeepsThePendingRequests() {
        {
            auto c = center();
            scheduleReminders(480, -1, 0, 0, *c, now, 1);
        }
        now = now.addDays(2); // two mornings passed while the program was closed
        auto c = center();
        QCOMPARE(c->pending().size(), size_t(5));
        QCOMPARE(c->pending().front().identifier, QStringLiteral("morning-2"));
    }

    void aWeeklyRequestComesBackEveryWeek() {
        auto c = center();
        NotificationRequest weekly;
        weekly.identifier = QStringLiteral("weekly");
        weekly.date = QDate(2025, 3, 4);
        weekly.hour = 9;
        weekly.repeatsWeekly = true;
        c->add(weekly);
        now = QDateTime(QDate(2025, 3, 4), QTime(9, 0));
        c->deliverDue();
        QCOMPARE(c->pending().size(), size_t(1));
        QCOMPARE(c->pending().front().date, QDate(2025, 3, 11));
    }

    void withoutAServiceNothingFails() {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        QDBusConnection::disconnectFromBus(QStringLiteral("qt_default_session_bus"));
        auto c = center();
        scheduleReminders(480, -1, 0, 0, *c, now, 1);
        now = now.addSecs(60);
        c->deliverDue();
        QCOMPARE(c->pending().size(), size_t(6));
    }
};

QUILLET_TEST_MAIN(NotificationsTest)
#include "test_notifications.moc"
