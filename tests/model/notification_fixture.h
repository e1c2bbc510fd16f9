/*
 * A fake notification center that keeps pending requests in a vector and logs every call in order,
 * so a test can check both what stays pending and the sequence of calls.
 */
#pragma once
#include "model/notification_center.h"
#include <vector>

namespace quillet {

// Keeps the requests in memory and records the calls, for tests.
class RecordingNotificationCenter : public NotificationCenter {
public:
    struct Call {
        enum Kind { RemoveAll, Add } kind;
        NotificationRequest request; // for Add
    };

    void removeAllPendingRequests() override {
        pending_.clear();
        calls_.push_back({Call::RemoveAll, {}});
    }
    void add(const NotificationRequest& request) override {
        // An identifier already pending is replaced and the new request goes to the end, so each
        // identifier is pending at most once.
        std::erase_if(pending_, [&](const NotificationRequest& r) {
            return r.identifier == request.identifier;
        });
        pending_.push_back(request);
        calls_.push_back({Call::Add, request});
    }

    const std::vector<NotificationRequest>& pending() const { return pending_; }
    const std::vector<Call>& calls() const { return calls_; }

private:
    std::vector<NotificationRequest> pending_;
    std::vector<Call> calls_;
};

} // namespace quillet
