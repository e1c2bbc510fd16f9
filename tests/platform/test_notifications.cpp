/*
 * Checks how DesktopNotificationCenter keeps reminder requests in a JSON file inside a fresh
 * temporary folder. Each centre comes from center(), whose clock returns the test's own now field,
 * and the file is read back through readPendingRequests. The tests cover when the file is written
 * (after a rescheduling completes, on flush, or when the centre ends), dropping requests that are
 * already past, removing a turned-off reminder's requests, reloading after a restart, moving a
 * late weekly request on a week, and how damaged files read.
 */
#include "model/reminders.h"
#include "platform/desktop_notification_center.h"
#include "platform/pending_requests.h"
#include "test_support.h"
#include <QFile>

using namespace quillet;

// The window's side of the reminders: the pending requests it keeps in the file that the
// reminder helper shows them from.
class NotificationsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // This is the clock that every centre made by center() reads. init sets it to 07:59:30 on 4
    // March 2025, half a minute before an 08:00 morning reminder, and a test may move it before
    // making a centre.
    QDateTime now;

    // Every centre and every readPendingRequests call in a test share this one path inside the
    // test's temporary folder.
    QString file() const { return dir->filePath(QStringLiteral("notifications.json")); }
    std::unique_ptr<DesktopNotificationCenter> center() {
        // The lambda captures this, so changing now after the centre is made changes the time the
        // centre sees.
        return std::make_unique<DesktopNotificationCenter>(file(), [this] { return now; });
    }
    // Flattens the stored requests to "identifier date hour:minute" strings with minutes unpadded,
    // so 08:00 reads as 8:0.
    QStringList stored() const {
        QStringList ids;
        const auto requests = readPendingRequests(file());
        for (const auto& r : requests.value())
            ids << QStringLiteral("%1 %2 %3:%4")
                       .arg(r.identifier, r.date.toString(Qt::ISODate))
                       .arg(r.hour)
                       .arg(r.minute);
        return ids;
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        now = QDateTime(QDate(2025, 3, 4), QTime(7, 59, 30));
    }

    void aReschedulingReachesTheFileInOneWrite() {
        auto c = center();
        // 480 and 1260 are minutes after midnight, 8:00 and 21:00, matching the first and last
        // stored entries below.
        scheduleReminders(480, 1260, 2, 5, *c, now, 1);
        // Right after scheduling the file does not exist yet; the write comes later, which is why
        // the next line polls for it.
        QVERIFY(!QFile::exists(file())); // written once the rescheduling is complete
        QVERIFY(test::waitUntil([&] { return QFile::exists(file()); }));
        const QStringList ids = stored();
        // Seven days from 4 to 10 March with a morning and an evening each give 14 entries,
        // running from morning-0 to evening-6.
        QCOMPARE(ids.size(), 14);
        QCOMPARE(ids.first(), QStringLiteral("morning-0 2025-03-04 8:0"));
        QCOMPARE(ids.last(), QStringLiteral("evening-6 2025-03-10 21:0"));
        const auto requests = readPendingRequests(file()).value();
        // The second request's title shows the 2 given as the third argument to scheduleReminders.
        QCOMPARE(requests[1].title, QStringLiteral("2 left today"));
        QCOMPARE(requests[1].body, QStringLiteral("Finish one more, or call it a day."));
    }

    void aRequestPastWhenAddedIsDropped() {
        // At 22:00 both of today's times, 8:00 and 21:00, are past, so only the 12 requests for
        // the next six days remain.
        now = QDateTime(QDate(2025, 3, 4), QTime(22, 0));
        {
            auto c = center();
            scheduleReminders(480, 1260, 0, 0, *c, now, 1);
            QCOMPARE(c->pending().size(), size_t(12)); // today's morning and evening have passed
        }
        // The block closed before this line, so the centre is already destroyed; nothing in the
        // block flushed, so its end wrote these 12 entries.
        QCOMPARE(stored().size(), 12); // and the centre's end writes what is pending
    }

    void turningAReminderOffRemovesItsRequests() {
        auto c = center();
        scheduleReminders(480, 1260, 0, 0, *c, now, 1);
        // -1 turns the morning off; this second call replaces the first schedule, leaving the
        // seven evenings.
        scheduleReminders(-1, 1260, 0, 0, *c, now, 1);
        // flush writes at once instead of waiting, so the file can be read on the next line.
        c->flush();
        const QStringList ids = stored();
        QCOMPARE(ids.size(), 7);
        QVERIFY(ids.filter(QStringLiteral("morning")).isEmpty());
    }

    void aRestartKeepsThePendingRequests() {
        {
            auto c = center();
            scheduleReminders(480, -1, 0, 0, *c, now, 1);
        }
        auto c = center();
        // The evening is -1, so only mornings exist; at 07:59:30 today's 8:00 is still ahead, so
        // morning-0 is kept.
        QCOMPARE(c->pending().size(), size_t(7));
        QCOMPARE(c->pending().front().identifier, QStringLiteral("morning-0"));
    }

    void aWeeklyRequestAddedLateStartsNextWeek() {
        auto c = center();
        NotificationRequest weekly;
        weekly.identifier = QStringLiteral("weekly");
        weekly.date = QDate(2025, 3, 4);
        weekly.hour = 7;
        weekly.repeatsWeekly = true;
        // The request is for 7:00 today, already past at 07:59:30; because it repeats weekly it is
        // kept and moved seven days on instead of dropped.
        c->add(weekly);
        QCOMPARE(c->pending().size(), size_t(1));
        QCOMPARE(c->pending().front().date, QDate(2025, 3, 11));
    }

    void anUnreadableFileReadsAsNone_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("requests"); // -1: unreadable
        // Text that cannot be parsed, or that is not a list, reads as no value; an empty list
        // reads as zero requests.
        QTest::newRow("not JSON") << QByteArray("{oops") << -1;
        QTest::newRow("not a list") << QByteArray("{}") << -1;
        QTest::newRow("empty list") << QByteArray("[]") << 0;
        // The entry with hour 24 is skipped while the valid one beside it is kept, so one request
        // is read.
        QTest::newRow("an invalid entry among valid ones")
            << QByteArray(R"([{"identifier":"a","date":"2025-03-04","hour":8,"minute":0},)"
                          R"({"identifier":"b","date":"2025-03-04","hour":24,"minute":0}])")
            << 1;
    }
    void anUnreadableFileReadsAsNone() {
        QFETCH(QByteArray, contents);
        QFETCH(int, requests);
        QFile out(file());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(contents);
        out.close();
        const auto read = readPendingRequests(file());
        // A missing value is mapped to -1 to match the requests column.
        QCOMPARE(read ? int(read->size()) : -1, requests);
        // A file that does not exist reads as an empty list, not as unreadable.
        QCOMPARE(int(readPendingRequests(dir->filePath("absent.json"))->size()), 0);
    }
};

QUILLET_TEST_MAIN(NotificationsTest)
#include "test_notifications.moc"
