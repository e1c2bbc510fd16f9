/*
 * Drives a ReminderHelper inside the test process against a fake notification service on a private
 * bus. The helper's clock is a lambda that returns the test's own `now` field. setReminders writes
 * the settings file and the pending-requests file the way the window does. helper() builds a fresh
 * helper over the same temporary files, so a later helper reads what an earlier one left. Each
 * test moves `now`, then calls check() or waits, and compares the shown signal, waitMs() and what
 * the fake recorded.
 */
#include "model/reminders.h"
#include "notification_service_fixture.h"
#include "platform/desktop_notification_center.h"
#include "platform/desktop_notifications.h"
#include "platform/window_activation.h"
#include "reminders/reminder_helper.h"
#include "test_support.h"
#include <QDir>
#include <QSettings>
#include <QSignalSpy>

using namespace quillet;

// The reminder helper in this process, with a clock of the test's own and a stand-in
// notification service on a private bus.
class ReminderHelperTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<test::PrivateBus> bus;
    test::FakeNotificationService* service = nullptr;
    std::unique_ptr<DesktopNotifications> notifications;
    QDateTime now;
    // Numbers the bus connections so each test's connection gets a name not used by an earlier
    // test.
    int connections = 0;

    // All three paths lie in the per-test temporary directory, so every helper built in one test
    // shares them.
    ReminderHelper::Files files() const {
        return {dir->filePath("notifications.json"), dir->filePath("Quillet.conf"),
                dir->filePath("cache/reminders-shown")};
    }
    // What the window does on a change: the settings written, the requests replaced.
    void setReminders(qint64 morning, qint64 evening, const QDateTime& when) {
        {
            // Scoped so that the QSettings object is destroyed, and its values written to the
            // file, before the requests are scheduled.
            QSettings settings(files().settings, QSettings::IniFormat);
            settings.setValue(QStringLiteral("morningMinutes"), morning);
            settings.setValue(QStringLiteral("eveningMinutes"), evening);
        }
        DesktopNotificationCenter center(files().pending, [when] { return when; });
        scheduleReminders(morning, evening, 0, 0, center, when, 1);
    }
    // The stand-in service on the bus, once the helper's side has seen it arrive.
    bool serve() {
        // Waiting for available() keeps a test from racing the helper's own view of whether the
        // service is on the bus.
        return test::serveNotifications(*bus, service) &&
               test::waitUntil([&] { return notifications->available(); });
    }
    std::unique_ptr<ReminderHelper> helper() {
        return std::make_unique<ReminderHelper>(files(), *notifications, [this] { return now; });
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        bus = std::make_unique<test::PrivateBus>();
        if (!bus->start()) QSKIP("dbus-daemon is not available");
        service = new test::FakeNotificationService;
        notifications = std::make_unique<DesktopNotifications>(
            bus->connect(QStringLiteral("helper-%1").arg(++connections)));
        // Every test starts at 07:00. Reminder minutes count from midnight, so 480 is 08:00 (8 ×
        // 60) and 1260 is 21:00.
        now = QDateTime(QDate(2025, 3, 4), QTime(7, 0));
    }
    void cleanup() {
        // The notifications object goes before the bus it was connected through.
        notifications.reset();
        bus.reset();
    }

    void showsAReminderAtItsMinuteUnderTheProgramsName() {
        QVERIFY(serve());
        setReminders(480, -1, now);
        // This is two seconds before the 08:00 reminder, so waitMs() should give exactly 2000.
        now = QDateTime(QDate(2025, 3, 4), QTime(7, 59, 58));
        auto h = helper();
        QSignalSpy shown(h.get(), &ReminderHelper::shown);
        QCOMPARE(h->waitMs(), std::optional<qint64>(2000)); // asleep until the minute
        now = QDateTime(QDate(2025, 3, 4), QTime(8, 0));
        h->check();
        QCOMPARE(shown.count(), 1);
        // check() emits shown at once, but the Notify call reaches the fake over the bus, so the
        // fake is polled for it.
        QVERIFY(test::waitUntil([&] { return service->shown().size() == 1; }));
        const auto s = service->shown().front();
        QCOMPARE(s.title, QStringLiteral("Good morning"));
        QCOMPARE(s.body, QStringLiteral("Today's list is ready. Add anything new."));
        QCOMPARE(s.app, QStringLiteral("Quillet"));
        QCOMPARE(s.icon, QStringLiteral("quillet"));
        QCOMPARE(s.hints.value("desktop-entry").toString(), QStringLiteral("quillet"));
        QVERIFY(s.actions.contains(QStringLiteral("default")));
        // Nothing due before tomorrow morning: it sleeps the longest it ever does, an hour.
        QCOMPARE(h->waitMs(), std::optional<qint64>(60 * 60 * 1000));
        h->check();
        QCOMPARE(shown.count(), 1); // never twice
        // A restart within the grace doesn't show it again either.
        h.reset();
        // One minute after the reminder still counts as within the grace, so the new helper must
        // treat the reminder as already shown.
        now = now.addSecs(60);
        QSignalSpy again(helper().get(), &ReminderHelper::shown);
        QCOMPARE(again.count(), 0);
        QCOMPARE(service->shown().size(), size_t(1));
    }

    // There are two ways the morning reminder can be switched off: both files rewritten as the
    // window does, or only the settings file changed.
    void notShownWhenSwitchedOffAMinuteBefore_data() {
        QTest::addColumn<bool>("requestsReplaced");
        QTest::newRow("settings and requests") << true;
        QTest::newRow("the settings alone") << false;
    }
    void notShownWhenSwitchedOffAMinuteBefore() {
        QFETCH(bool, requestsReplaced);
        QVERIFY(serve());
        setReminders(480, 1260, now);
        now = QDateTime(QDate(2025, 3, 4), QTime(7, 59));
        auto h = helper();
        QSignalSpy shown(h.get(), &ReminderHelper::shown);
        if (requestsReplaced) {
            setReminders(-1, 1260, now);
        } else {
            QSettings settings(files().settings, QSettings::IniFormat);
            settings.setValue(QStringLiteral("morningMinutes"), -1);
        }
        // The next wake-up moves from 08:00 to 21:00 once the change is taken in.
        QVERIFY(test::waitUntil([&] { return h->waitMs() == 60 * 60 * 1000; }));
        now = QDateTime(QDate(2025, 3, 4), QTime(8, 0));
        h->check();
        QCOMPARE(shown.count(), 0);
        now = QDateTime(QDate(2025, 3, 4), QTime(21, 0));
        h->check();
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown[0][0].value<NotificationRequest>().identifier, QStringLiteral("evening-0"));
    }

    void noBurstAfterDaysAway() {
        QVERIFY(serve());
        setReminders(480, 1260, now);
        {
            auto h = helper(); // handled through Tuesday 07:00
        }
        // Three and a half days pass with no helper running. The morning and evening reminders
        // missed in between must not all show at once.
        now = QDateTime(QDate(2025, 3, 7), QTime(15, 0)); // Friday afternoon
        auto h = helper();
        QSignalSpy shown(h.get(), &ReminderHelper::shown);
        QCOMPARE(shown.count(), 0);
        // At 15:00 the next reminder is six hours off at 21:00, so the wait is the one-hour cap.
        QCOMPARE(h->waitMs(), std::optional<qint64>(60 * 60 * 1000));
        now = QDateTime(QDate(2025, 3, 7), QTime(21, 3)); // a little late is still on time
        h->check();
        QCOMPARE(shown.count(), 1);
        // The suffixes 0 and 3 match the number of days between the day the requests were
        // scheduled and the day the reminder is due.
        QCOMPARE(shown[0][0].value<NotificationRequest>().identifier, QStringLiteral("evening-3"));
    }

    void waitsForANotificationServiceToAppear() {
        // serve() is not called, so the bus has no notification service when the helper reaches
        // the reminder's minute.
        setReminders(480, -1, now);
        now = QDateTime(QDate(2025, 3, 4), QTime(8, 0));
        test::CapturedLog log;
        auto h = helper();
        QSignalSpy shown(h.get(), &ReminderHelper::shown);
        QCOMPARE(shown.count(), 0);
        // No timer runs for the service: the next wake-up is the next reminder's.
        QCOMPARE(h->waitMs(), std::optional<qint64>(60 * 60 * 1000));
        h->check();
        // The missing service is logged once, on the check. Delivery comes when the service's
        // arrival is noticed, not from a retry timer.
        QCOMPARE(log.count("quillet.reminders", QtWarningMsg, "No notification service"), 1);
        // The service appears 30 seconds late, and the reminder is still expected to show.
        now = now.addSecs(30);
        QVERIFY(test::serveNotifications(*bus, service));
        QVERIFY(shown.wait(3000));
        QCOMPARE(shown.count(), 1);
        QVERIFY(test::waitUntil([&] { return service->shown().size() == 1; }));
    }

    void anUnreadableFileIsLoggedOnceAndNothingShown_data() {
        QTest::addColumn<bool>("settingsFile");
        QTest::newRow("pending requests") << false;
        QTest::newRow("settings") << true;
    }
    void anUnreadableFileIsLoggedOnceAndNothingShown() {
        QFETCH(bool, settingsFile);
        QVERIFY(serve());
        setReminders(480, -1, now);
        const QString file = settingsFile ? files().settings : files().pending;
        QVERIFY(QFile::rename(file, file + ".kept"));
        QVERIFY(QDir().mkdir(file)); // a folder in its place can't be read as a file
        now = QDateTime(QDate(2025, 3, 4), QTime(8, 0));
        test::CapturedLog log;
        auto h = helper();
        QSignalSpy shown(h.get(), &ReminderHelper::shown);
        // Construction, reload() and check() all happen while the file is a folder, yet only one
        // warning is expected below.
        h->reload();
        h->check();
        QCOMPARE(shown.count(), 0);
        QCOMPARE(log.count("quillet.reminders", QtWarningMsg, "Can't read"), 1);
        QVERIFY(h->remindersOn()); // still running
        QVERIFY(QDir().rmdir(file));
        QVERIFY(QFile::rename(file + ".kept", file));
        QVERIFY(shown.wait(3000)); // followed once readable, within the grace
        QCOMPARE(shown.count(), 1);
    }

    void bothRemindersOffTellsTheHelperToEnd() {
        // serve() is not called: turning reminders off needs no notification service.
        setReminders(480, -1, now);
        auto h = helper();
        QSignalSpy off(h.get(), &ReminderHelper::remindersTurnedOff);
        QVERIFY(h->remindersOn());
        setReminders(-1, -1, now);
        QVERIFY(off.wait(3000));
        QVERIFY(!h->remindersOn());
        // With both reminders off there is nothing to wait for, so waitMs() gives no value rather
        // than the one-hour cap.
        QCOMPARE(h->waitMs(), std::nullopt);
    }

    void clickingAReminderOpensTheProgramsWindow() {
        QVERIFY(serve());
        // Set so that code in this process that uses the session bus reaches the private bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        int activations = 0;
        // Counts the activation requests that reach the published window.
        WindowActivation window([&] { ++activations; });
        QVERIFY(window.publish());
        QSignalSpy activated(notifications.get(), &DesktopNotifications::activated);
        setReminders(480, -1, now);
        now = QDateTime(QDate(2025, 3, 4), QTime(8, 0));
        auto h = helper();
        QVERIFY(test::waitUntil([&] { return service->shown().size() == 1; }));
        QTest::qWait(50); // the reply with the notification's id
        QVERIFY(test::sendActionInvoked(*bus, 99, QStringLiteral("default"))); // not ours
        QVERIFY(
            test::sendActionInvoked(*bus, service->shown().front().id, QStringLiteral("default")));
        QVERIFY(activated.wait(3000));
        QCOMPARE(activated.count(), 1);
        openProgram(QStringLiteral("/nonexistent/quillet")); // the window runs: it comes forward
        // The activation arrives over the bus, so the count is polled.
        QVERIFY(test::waitUntil([&] { return activations == 1; }));
    }
};

QUILLET_CORE_TEST_MAIN(ReminderHelperTest)
#include "test_reminder_helper.moc"
