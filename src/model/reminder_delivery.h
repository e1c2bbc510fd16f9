#pragma once
#include "model/notification_center.h"
#include <QDateTime>
#include <optional>
#include <vector>

namespace quillet {

// How long after its minute a reminder is still worth showing. One missed by more (the computer
// was off or asleep, or nothing ran) is dropped without being shown.
constexpr qint64 reminderGraceSecs = 5 * 60;

// The instant a request falls due: its local date at its wall-clock time; a time skipped by a
// clock change comes at the first instant after the gap.
QDateTime dueAt(const NotificationRequest& request);

// What is due at `now`, when everything due up to and including `handled` has been shown or
// dropped already.
struct DueReminders {
    // The requests to show now, soonest first: each with an occurrence after `handled` and at
    // or before `now`, no more than the grace before `now` (a weekly one by its latest such
    // occurrence). The others in that span are dropped.
    std::vector<NotificationRequest> show;
    // The first occurrence of any request after `now`; none when nothing is left to come.
    std::optional<QDateTime> next;
};
DueReminders dueReminders(const std::vector<NotificationRequest>& requests,
                          const QDateTime& handled, const QDateTime& now);

} // namespace quillet
