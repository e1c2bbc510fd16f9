/*
 * Keeps the pending requests in memory, soonest first, and mirrors them to a file. The constructor
 * loads what the file held, and add and removeAllPendingRequests edit the list. Each edit
 * schedules one zero-delay flush, so all edits in an event-loop turn produce a single write, and
 * the destructor writes whatever is still unwritten.
 */
#include "platform/desktop_notification_center.h"
#include "model/reminder_delivery.h"
#include "platform/pending_requests.h"
#include <QTimer>
#include <algorithm>

namespace quillet {

DesktopNotificationCenter::DesktopNotificationCenter(const QString& file, Clock now,
                                                     QObject* parent)
    : QObject(parent), file_(file),
      now_(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })) {
    // What an earlier run left stays until the first rescheduling replaces it.
    if (auto kept = readPendingRequests(file_)) pending_ = std::move(*kept);
}

DesktopNotificationCenter::~DesktopNotificationCenter() {
    flush();
}

QString DesktopNotificationCenter::defaultFile() {
    return pendingRequestsFile();
}

void DesktopNotificationCenter::removeAllPendingRequests() {
    pending_.clear();
    changed();
}

void DesktopNotificationCenter::add(const NotificationRequest& request) {
    std::erase_if(pending_,
                  [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
    NotificationRequest next = request;
    const QDateTime now = now_();
    // A weekly request already past moves forward a week at a time until it falls after now: one
    // due three weeks and a day ago ends up six days ahead. A past one-off request fails the next
    // test, so it is only removed.
    while (next.repeatsWeekly && dueAt(next) <= now)
        next.date = next.date.addDays(7);
    if (dueAt(next) > now) {
        pending_.push_back(next);
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const auto& a, const auto& b) { return dueAt(a) < dueAt(b); });
    }
    changed();
}

void DesktopNotificationCenter::changed() {
    if (unwritten_) return;
    unwritten_ = true;
    QTimer::singleShot(0, this, &DesktopNotificationCenter::flush);
}

void DesktopNotificationCenter::flush() {
    if (!unwritten_) return;
    unwritten_ = false;
    writePendingRequests(file_, pending_); // a failure is logged; the next change tries again
}

} // namespace quillet
