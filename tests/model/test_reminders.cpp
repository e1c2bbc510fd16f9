/*
 * Checks reminder scheduling and reminder display against a recording notification center.
 * scheduleReminders receives the morning and evening times as minutes of the day, today's left and
 * planned counts, the clock, and a week start. The tests then read back the pending requests the
 * center holds. dueReminders is checked for which requests fall in a short grace before now and
 * after the last handled instant, and which occurrence comes next, weekly repeats included.
 * stillWanted is checked against changed settings. cleanup clears the stored week start after each
 * test so rows cannot leak into one another.
 */
#include "model/notification_fixture.h"
#include "model/reminder_delivery.h"
#include "model/reminders.h"
#include "model/settings.h"
#include "rules_fixture.h"
#include "test_support.h"

using namespace quillet;
using test::at;

namespace QTest {
// QTest calls this to print a request when a QCOMPARE of two requests fails. It shows the
// identifier, the quoted title and body, the ISO date, and the hour and minute. The buffer comes
// from qstrdup because QTest deletes the returned string itself.
template <> inline char* toString(const quillet::NotificationRequest& r) {
    return qstrdup(QStringLiteral("%1 \"%2\" / \"%3\" %4 %5:%6")
                       .arg(r.identifier, r.title, r.body, r.date.toString(Qt::ISODate))
                       .arg(r.hour)
                       .arg(r.minute)
                       .toUtf8());
}
} // namespace QTest

class RemindersTest : public QObject {
    Q_OBJECT

    // Wednesday 23 October 2024 in the afternoon; the week ahead crosses the clock change.
    static QDateTime now() { return at(2024, 10, 23, 15, 10); }
    // d is a day of October 2024, so expected requests stay tied to the week that starts at now().
    // Fields not set here, such as defaultSound, keep their defaults.
    static NotificationRequest req(const char* id, const char* title, const char* body, int d,
                                   int hour, int minute) {
        NotificationRequest r;
        r.identifier = QString::fromUtf8(id);
        r.title = QString::fromUtf8(title);
        r.body = QString::fromUtf8(body);
        r.date = QDate(2024, 10, d);
        r.hour = hour;
        r.minute = minute;
        return r;
    }

private slots:
    // QtTest runs cleanup after every test function, so a week start stored by one planning row is
    // gone before the next row or test.
    void cleanup() { Settings::shared().remove(SettingsKey::resetWeekday); }

    // The center is seeded with a stale request that must not survive. The call passes morning 480
    // (8 × 60, so 08:00), evening 1260 (21:00), 2 of 5 planned left, and week start 1. The
    // expected result is fourteen requests, morning then evening, for each day from 23 to 29
    // October. Only today's evening carries the count; with week start 1, Sunday 27 (index 4) is
    // the planning morning.
    void fourteenRequestsForTheWeekAhead() {
        RecordingNotificationCenter center;
        center.add(req("stale", "old", "old", 1, 1, 1));
        scheduleReminders(480, 1260, 2, 5, center, now(), 1);
        const char* morning = "Good morning";
        const char* ready = "Today's list is ready. Add anything new.";
        const char* evening = "Evening check-in";
        const char* how = "See how your day went.";
        const std::vector<NotificationRequest> expected{
            req("morning-0", morning, ready, 23, 8, 0),
            req("evening-0", "2 left today", "Finish one more, or call it a day.", 23, 21, 0),
            req("morning-1", morning, ready, 24, 8, 0),
            req("evening-1", evening, how, 24, 21, 0),
            req("morning-2", morning, ready, 25, 8, 0),
            req("evening-2", evening, how, 25, 21, 0),
            req("morning-3", morning, ready, 26, 8, 0),
            req("evening-3", evening, how, 26, 21, 0),
            req("morning-4", "Plan your week", "Add everything you want this week to hold.", 27, 8,
                0),
            req("evening-4", evening, how, 27, 21, 0),
            req("morning-5", morning, ready, 28, 8, 0),
            req("evening-5", evening, how, 28, 21, 0),
            req("morning-6", morning, ready, 29, 8, 0),
            req("evening-6", evening, how, 29, 21, 0),
        };
        // Sizes are compared first so the indexed loop below stays within both vectors.
        QCOMPARE(center.pending().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(center.pending()[i], expected[i]);
        QVERIFY(std::all_of(expected.begin(), expected.end(),
                            [](const NotificationRequest& r) { return r.defaultSound; }));
        // The old requests go first, then the additions in order.
        QCOMPARE(center.calls().size(), size_t(16));
        // The sixteen calls are the test's own add, one removal and fourteen additions, so index 1
        // is the first call that scheduleReminders made.
        QCOMPARE(center.calls()[1].kind, RecordingNotificationCenter::Call::RemoveAll);
    }

    // A negative minute count turns a reminder off; -1 and -5 behave alike. The two lists give the
    // identifiers expected when only that half stays on.
    void remindersTurnedOffLeaveNoRequest_data() {
        QTest::addColumn<qint64>("morning");
        QTest::addColumn<qint64>("evening");
        QTest::addColumn<QStringList>("identifiers");
        const QStringList mornings{"morning-0", "morning-1", "morning-2", "morning-3",
                                   "morning-4", "morning-5", "morning-6"};
        const QStringList evenings{"evening-0", "evening-1", "evening-2", "evening-3",
                                   "evening-4", "evening-5", "evening-6"};
        QTest::newRow("neither") << qint64(-1) << qint64(-1) << QStringList{};
        QTest::newRow("morning only") << qint64(480) << qint64(-1) << mornings;
        QTest::newRow("evening only") << qint64(-5) << qint64(1260) << evenings;
    }
    void remindersTurnedOffLeaveNoRequest() {
        QFETCH(qint64, morning);
        QFETCH(qint64, evening);
        QFETCH(QStringList, identifiers);
        RecordingNotificationCenter center;
        // The first call puts all fourteen requests in place, so an empty or half list afterwards
        // proves that the second call removed the ones turned off.
        scheduleReminders(480, 1260, 0, 0, center, now(), 1);
        scheduleReminders(morning, evening, 0, 0, center, now(), 1);
        QStringList pending;
        for (const NotificationRequest& r : center.pending()) {
            pending << r.identifier;
            // Mornings at 8 and evenings at 21 hold because every row that keeps a reminder uses
            // 480 or 1260.
            QCOMPARE(r.hour, r.identifier.startsWith("morning") ? 8 : 21);
            // The last character of the identifier is the day offset: "evening-3" must fall on 23
            // + 3 = 26 October. This works only because the offsets are the single digits 0 to 6.
            QCOMPARE(r.date, QDate(2024, 10, 23).addDays(r.identifier.right(1).toInt()));
        }
        QCOMPARE(pending, identifiers);
    }

    // With planned 0 the text says there is no list whatever left holds, as the "stray count" row
    // shows. With items left, the number goes straight into the title ("1234 left today"). With
    // left 0 of a non-empty plan, everything is reported done.
    void todaysEveningSumsUpTodaysList_data() {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("planned");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("no list") << qint64(0) << qint64(0) << "Evening check-in"
                                 << "No list today. Tomorrow's a fresh page.";
        QTest::newRow("no list, stray count") << qint64(3) << qint64(0) << "Evening check-in"
                                              << "No list today. Tomorrow's a fresh page.";
        QTest::newRow("one left") << qint64(1) << qint64(4) << "1 left today"
                                  << "Finish one more, or call it a day.";
        QTest::newRow("many left") << qint64(1234) << qint64(2000) << "1234 left today"
                                   << "Finish one more, or call it a day.";
        QTest::newRow("all done") << qint64(0) << qint64(4) << "All done"
                                  << "Every task for today is finished.";
    }
    void todaysEveningSumsUpTodaysList() {
        QFETCH(qint64, left);
        QFETCH(qint64, planned);
        QFETCH(QString, title);
        QFETCH(QString, body);
        RecordingNotificationCenter center;
        // The morning is off and the evening is at 1200 (20:00), giving seven evenings. Only the
        // first, today's, depends on left and planned; the other six use the generic check-in
        // text.
        scheduleReminders(-1, 1200, left, planned, center, now(), 1);
        QCOMPARE(center.pending().size(), size_t(7));
        QCOMPARE(center.pending()[0].title, title);
        QCOMPARE(center.pending()[0].body, body);
        for (size_t i = 1; i < 7; ++i) {
            QCOMPARE(center.pending()[i].title, QStringLiteral("Evening check-in"));
            QCOMPARE(center.pending()[i].body, QStringLiteral("See how your day went."));
        }
    }

    // Which morning asks to plan the week, for each stored week start (the coming days are
    // Wed 23 … Tue 29 October).
    void planningMorningFollowsTheWeekStart_data() {
        // stored is the raw resetWeekday value, 1 for Sunday through 7 for Saturday. index is the
        // offset from Wednesday 23. For example, Monday (2) gives Monday 28, index 5, and
        // Wednesday (4) gives today, index 0. Absent, 0 and 12 are expected to act like Sunday.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("absent") << QVariant() << 4;
        QTest::newRow("0") << QVariant(0) << 4;
        QTest::newRow("12") << QVariant(12) << 4;
        QTest::newRow("Sunday") << QVariant(1) << 4;
        QTest::newRow("Monday") << QVariant(2) << 5;
        QTest::newRow("Tuesday") << QVariant(3) << 6;
        QTest::newRow("Wednesday") << QVariant(4) << 0;
        QTest::newRow("Thursday") << QVariant(5) << 1;
        QTest::newRow("Friday") << QVariant(6) << 2;
        QTest::newRow("Saturday") << QVariant(7) << 3;
    }
    void planningMorningFollowsTheWeekStart() {
        QFETCH(QVariant, stored);
        QFETCH(int, index);
        // The value is written only for rows that have one; the "absent" row relies on cleanup
        // having removed the key.
        if (stored.isValid()) Settings::shared().setValue(SettingsKey::resetWeekday, stored);
        RecordingNotificationCenter center;
        // 420 gives 07:00 and the evening is off, so the seven pending requests are all mornings
        // in day order.
        scheduleReminders(420, -1, 0, 0, center, now(), Settings::shared().resetWeekday());
        QCOMPARE(center.pending().size(), size_t(7));
        for (int i = 0; i < 7; ++i) {
            const NotificationRequest& r = center.pending()[size_t(i)];
            QCOMPARE(r.title, i == index ? QStringLiteral("Plan your week")
                                         : QStringLiteral("Good morning"));
        }
    }

    // The edge minutes are 0 (00:00) and 1439 (23 × 60 + 59, so 23:59). Scheduled at 23:59 on the
    // 26th, the 00:00 morning is still dated the 26th. Index 3 (evening-1) and index 5 (evening-2)
    // fall on the 27th and 28th, one calendar day apart across the clock change.
    void reminderTimesSplitIntoHourAndMinute() {
        RecordingNotificationCenter center;
        scheduleReminders(0, 1439, 0, 0, center, at(2024, 10, 26, 23, 59), 1);
        QCOMPARE(center.pending()[0].hour, 0);
        QCOMPARE(center.pending()[0].minute, 0);
        QCOMPARE(center.pending()[1].hour, 23);
        QCOMPARE(center.pending()[1].minute, 59);
        QCOMPARE(center.pending()[0].date, QDate(2024, 10, 26));
        QCOMPARE(center.pending()[3].date, QDate(2024, 10, 27));
        QCOMPARE(center.pending()[5].date, QDate(2024, 10, 28));
        // The same center is reused, so the second call must replace the first set. 61 minutes
        // gives 01:01, and with the evening off, index 1 is the next morning, on 1 April, across
        // the month end.
        scheduleReminders(61, -1, 0, 0, center, at(2024, 3, 31, 0, 0), 1);
        QCOMPARE(center.pending()[0].hour, 1);
        QCOMPARE(center.pending()[0].minute, 1);
        QCOMPARE(center.pending()[1].date, QDate(2024, 4, 1));
    }

    // What shows when the helper looks at 15:00 on Saturday 8 March 2025, having handled
    // everything up to `handledMinutesAgo` before that.
    void onlyRemindersWithinTheGraceAreShown_data() {
        // Now is fixed at 15:00 on 8 March 2025. The rows pin a five-minute grace: 14:55 is shown
        // and 14:54 is not. A reminder at or before the handled instant is never shown, as in
        // 14:59 handled up to 15:00. A weekly reminder rolls forward by whole weeks: 15 February
        // 14:58 lands on 8 March 14:58, within grace, so it is shown and the next one is 15 March.
        QTest::addColumn<QString>("due"); // "yyyy-MM-dd HH:mm", " weekly" appended for a repeat
        QTest::addColumn<int>("handledMinutesAgo");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("next"); // the next occurrence, empty for none
        QTest::newRow("at its minute") << "2025-03-08 15:00" << 1 << true << "";
        QTest::newRow("five minutes late") << "2025-03-08 14:55" << 10 << true << "";
        QTest::newRow("six minutes late") << "2025-03-08 14:54" << 10 << false << "";
        QTest::newRow("days ago") << "2025-03-05 08:00" << 4 * 24 * 60 << false << "";
        QTest::newRow("already handled") << "2025-03-08 14:59" << 0 << false << "";
        QTest::newRow("still to come") << "2025-03-08 15:01" << 1 << false << "2025-03-08 15:01";
        QTest::newRow("weekly, missed for weeks")
            << "2025-02-08 10:00 weekly" << 30 * 24 * 60 << false << "2025-03-15 10:00";
        QTest::newRow("weekly, due now after missed weeks")
            << "2025-02-15 14:58 weekly" << 30 * 24 * 60 << true << "2025-03-15 14:58";
        QTest::newRow("weekly, later today")
            << "2025-03-01 16:00 weekly" << 1 << false << "2025-03-08 16:00";
    }
    void onlyRemindersWithinTheGraceAreShown() {
        QFETCH(QString, due);
        QFETCH(int, handledMinutesAgo);
        QFETCH(bool, shown);
        QFETCH(QString, next);
        const QDateTime now(QDate(2025, 3, 8), QTime(15, 0));
        NotificationRequest request;
        request.identifier = QStringLiteral("r");
        // 16 is the length of "yyyy-MM-dd HH:mm", so the " weekly" suffix is cut off before
        // parsing.
        const QDateTime at =
            QDateTime::fromString(due.left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
        request.date = at.date();
        request.hour = at.time().hour();
        request.minute = at.time().minute();
        request.repeatsWeekly = due.endsWith(QLatin1String("weekly"));
        // The handled instant is now minus handledMinutesAgo minutes, so 10 gives 14:50.
        const DueReminders result =
            dueReminders({request}, now.addSecs(-60 * handledMinutesAgo), now);
        // size_t(shown) turns the expectation into 0 or 1 shown requests.
        QCOMPARE(result.show.size(), size_t(shown));
        QCOMPARE(result.next ? result.next->toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                             : QString(),
                 next);
    }

    // A week of requests written on Wednesday, looked at again on Saturday afternoon: only the
    // future ones remain, the soonest next; nothing of the three days between is shown.
    void aWeekOfRequestsDaysLaterShowsNothingMissed() {
        // The handled instant is the scheduling time, 07:00 on the 5th, so every request of the
        // three days between lies after it. Only the five-minute grace keeps them hidden. The
        // morning of the 8th at 08:00 has passed, which leaves 21:00 that day as the soonest next.
        RecordingNotificationCenter center;
        scheduleReminders(480, 1260, 0, 0, center, at(2025, 3, 5, 7, 0), 1);
        const QDateTime later = at(2025, 3, 8, 15, 0);
        const DueReminders due = dueReminders(center.pending(), at(2025, 3, 5, 7, 0), later);
        QVERIFY(due.show.empty());
        QCOMPARE(due.next, at(2025, 3, 8, 21, 0));
    }

    // Each request sits at 08:00 on 4 March 2025. Rows expect a scheduled morning-N or evening-N
    // request to be wanted only while its own setting is on and still points to 480. A setting of
    // 465 (07:45) or a time given only to the other half is not enough. An identifier of neither
    // form stays wanted even with both reminders off.
    void onlyRequestsTheSettingsStillAskForAreWanted_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<qint64>("morning");
        QTest::addColumn<qint64>("evening");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("morning at its time") << "morning-3" << qint64(480) << qint64(-1) << true;
        QTest::newRow("morning turned off") << "morning-3" << qint64(-1) << qint64(480) << false;
        QTest::newRow("morning moved") << "morning-0" << qint64(465) << qint64(-1) << false;
        QTest::newRow("evening at its time") << "evening-0" << qint64(-1) << qint64(480) << true;
        QTest::newRow("evening turned off") << "evening-6" << qint64(480) << qint64(-1) << false;
        QTest::newRow("another request") << "weekly" << qint64(-1) << qint64(-1) << true;
    }
    void onlyRequestsTheSettingsStillAskForAreWanted() {
        QFETCH(QString, identifier);
        QFETCH(qint64, morning);
        QFETCH(qint64, evening);
        QFETCH(bool, wanted);
        NotificationRequest request;
        request.identifier = identifier;
        request.date = QDate(2025, 3, 4);
        request.hour = 8;
        QCOMPARE(stillWanted(request, morning, evening), wanted);
    }
};

QUILLET_TEST_MAIN(RemindersTest)
#include "test_reminders.moc"
