#pragma once
#include "model/notification_center.h"
#include "model/settings.h"
#include <QDateTime>

namespace quillet {

// Replaces every pending reminder with up to fourteen one-shot requests for the seven days from
// today: "morning-i" at `morning` and "evening-i" at `evening` (minutes of the day; negative
// turns that reminder off). `left` and `planned` count today's list (not completed, all) and
// only shape the text of today's evening reminder.
void scheduleReminders(qint64 morning, qint64 evening, qint64 left, qint64 planned,
                       NotificationCenter& center,
                       const QDateTime& now = QDateTime::currentDateTime(),
                       int weekStart = Settings::shared().resetWeekday());

} // namespace quillet
