/*
 * Decides, for one wake-up at `now`, which reminder requests to show and when to wake next. dueAt
 * turns a request into an instant. latestBy and firstAfter find the occurrences on either side of
 * `now`, stepping a weekly request by whole calendar weeks from its first date. dueReminders keeps
 * each latest occurrence that is newer than `handled` and within the grace, and takes the earliest
 * next occurrence across all requests.
 */
#include "model/reminder_delivery.h"
#include <algorithm>

namespace quillet {

namespace {
constexpr int daysPerWeek = 7;

// The latest occurrence at or before `now`, if any.
std::optional<QDateTime> latestBy(const NotificationRequest& request, const QDateTime& now) {
    const QDateTime first = dueAt(request);
    if (first > now) return std::nullopt;
    if (!request.repeatsWeekly) return first;
    // Whole weeks by the calendar, so the wall-clock time holds across clock changes.
    const qint64 weeks = first.date().daysTo(now.date()) / daysPerWeek;
    NotificationRequest at = request;
    at.date = request.date.addDays(weeks * daysPerWeek);
    // For example, with a first occurrence on Monday the 1st at 09:00 and now Monday the 15th at
    // 08:00, the 14 days give two weeks. The 15th at 09:00 is still ahead, so this steps back and
    // the 8th at 09:00 is the latest.
    if (dueAt(at) > now) at.date = at.date.addDays(-daysPerWeek);
    return dueAt(at);
}

// The first occurrence after `now`, if any.
std::optional<QDateTime> firstAfter(const NotificationRequest& request, const QDateTime& now) {
    const QDateTime first = dueAt(request);
    if (first > now) return first;
    if (!request.repeatsWeekly) return std::nullopt;
    NotificationRequest at = request;
    // Starts from the same whole-week date as latestBy, and the loop then moves past now. With now
    // at 10:00 on the 15th in the example above, the 15th at 09:00 has passed, so it reaches the
    // 22nd.
    at.date = request.date.addDays(first.date().daysTo(now.date()) / daysPerWeek * daysPerWeek);
    while (dueAt(at) <= now)
        at.date = at.date.addDays(daysPerWeek);
    return dueAt(at);
}
} // namespace

QDateTime dueAt(const NotificationRequest& request) {
    return QDateTime(request.date, QTime(request.hour, request.minute));
}

DueReminders dueReminders(const std::vector<NotificationRequest>& requests,
                          const QDateTime& handled, const QDateTime& now) {
    DueReminders due;
    std::vector<std::pair<QDateTime, NotificationRequest>> shown;
    for (const NotificationRequest& request : requests) {
        if (const auto latest = latestBy(request, now);
            latest && *latest > handled && latest->secsTo(now) <= reminderGraceSecs)
            shown.emplace_back(*latest, request);
        if (const auto next = firstAfter(request, now); next && (!due.next || *next < *due.next))
            due.next = next;
    }
    // Stable, so requests due at the same instant keep the order they had in `requests`.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [at, request] : shown)
        due.show.push_back(std::move(request));
    return due;
}

} // namespace quillet
