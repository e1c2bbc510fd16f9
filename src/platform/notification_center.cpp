/*
 * Keeps the requests still pending and a log of each call made to it, in call order.
 */
#include "platform/notification_center.h"
#include <algorithm>

namespace quillet {

void RecordingNotificationCenter::removeAllPendingRequests() {
    pending_.clear();
    calls_.push_back({Call::RemoveAll, {}});
}

void RecordingNotificationCenter::add(const NotificationRequest& request) {
    // A request whose identifier is already pending replaces it and moves to the end of the list.
    std::erase_if(pending_,
                  [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
    pending_.push_back(request);
    calls_.push_back({Call::Add, request});
}

} // namespace quillet
