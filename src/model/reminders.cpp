/*
 * Builds a week of morning and evening reminder requests, and judges whether a pending request
 * still matches the settings. scheduleReminders clears every pending request before adding the new
 * ones, so a reminder turned off or moved in the settings leaves no old request behind. request()
 * splits a minute of the day into hour and minute, and stillWanted joins them back to compare with
 * the settings.
 */
#include "model/reminders.h"
#include "model/calendar.h"

namespace quillet {

namespace {

NotificationRequest request(const QString& identifier, const QString& title, const QString& body,
                            const QDate& date, qint64 minuteOfDay) {
    NotificationRequest r;
    r.identifier = identifier;
    r.title = title;
    r.body = body;
    r.date = date;
    // For example, 510 minutes gives hour 8 and minute 30.
    r.hour = int(minuteOfDay / 60);
    r.minute = int(minuteOfDay % 60);
    return r;
}

} // namespace

void scheduleReminders(qint64 morning, qint64 evening, qint64 left, qint64 planned,
                       NotificationCenter& center, const QDateTime& now, int weekStart) {
    // An out-of-range planning day falls back to 1, so the planning-day text still lands on one
    // weekday.
    if (weekStart < 1 || weekStart > 7) weekStart = 1;
    center.removeAllPendingRequests();
    const QDateTime today = startOfDay(now);
    for (int i = 0; i <= 6; ++i) {
        const QDate date = localDate(addDays(today, i));
        const QString index = QString::number(i);
        if (morning >= 0) {
            const bool planningDay = calendarWeekday(date) == weekStart;
            center.add(request(
                QStringLiteral("morning-") + index,
                planningDay ? QStringLiteral("Plan your week") : QStringLiteral("Good morning"),
                planningDay ? QStringLiteral("Add everything you want this week to hold.")
                            : QStringLiteral("Today's list is ready. Add anything new."),
                date, morning));
        }
        if (evening >= 0) {
            QString title = QStringLiteral("Evening check-in");
            QString body = QStringLiteral("See how your day went.");
            // Only today's evening text reflects the list. planned is checked first, so with
            // nothing planned the count in left is ignored.
            if (i == 0 && planned == 0) {
                body = QStringLiteral("No list today. Tomorrow's a fresh page.");
            } else if (i == 0 && left != 0) {
                title = QString::number(left) + QStringLiteral(" left today");
                body = QStringLiteral("Finish one more, or call it a day.");
            } else if (i == 0) {
                title = QStringLiteral("All done");
                body = QStringLiteral("Every task for today is finished.");
            }
            center.add(request(QStringLiteral("evening-") + index, title, body, date, evening));
        }
    }
}

bool stillWanted(const NotificationRequest& request, qint64 morning, qint64 evening) {
    // Compared as whole minutes of the day, so moving a setting by even one minute makes the
    // request it made earlier unwanted.
    const qint64 minuteOfDay = qint64(request.hour) * 60 + request.minute;
    if (request.identifier.startsWith(QLatin1String("morning-"))) return morning == minuteOfDay;
    if (request.identifier.startsWith(QLatin1String("evening-"))) return evening == minuteOfDay;
    // Identifiers with neither prefix are not judged by the reminder settings.
    return true;
}

} // namespace quillet
