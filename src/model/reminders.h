#pragma once
#include "model/notification_center.h"
#include <QDateTime>

namespace quillet {

// Replaces every pending reminder with up to fourteen one-shot requests for the seven days from
// today: "morning-i" at `morning` and "evening-i" at `evening` (minutes of the day; negative
// turns that reminder off). `left` and `planned` count today's list (not completed, all) and
// only shape the text of today's evening reminder.
// `weekStart` is the planning day (1 Sunday … 7 Saturday).
void scheduleReminders(qint64 morning, qint64 evening, qint64 left, qint64 planned,
                       NotificationCenter& center, const QDateTime& now, int weekStart);

// Whether a pending request is still one the reminder settings ask for: a morning or evening
// reminder only while that reminder is on at the request's own time of day (so a request left
// behind by a change is never shown); any other request always.
bool stillWanted(const NotificationRequest& request, qint64 morning, qint64 evening);

} // namespace quillet
