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

} // namespace quillet
