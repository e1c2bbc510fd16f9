#pragma once
#include "model/notification_center.h"
#include <QString>
#include <optional>
#include <vector>

namespace quillet {

// The file of the program's pending notification requests: written by the window when it
// schedules, read by the reminder helper that shows them.

// $XDG_CONFIG_HOME/Quillet/notifications.json
QString pendingRequestsFile();

// The requests kept in `file`; an empty list when there is no file yet, none when it exists
// but cannot be read or is not such a list. Entries that are not valid requests are skipped.
std::optional<std::vector<NotificationRequest>> readPendingRequests(const QString& file);

// Replaces the file's contents at once (never half-written); false, logged, on failure.
bool writePendingRequests(const QString& file, const std::vector<NotificationRequest>& requests);

} // namespace quillet
