/*
 * Logs failures of one kind of store work, each distinct message once in a row, and then its
 * recovery.
 */
#include "model/store_log.h"

namespace quillet {

Q_LOGGING_CATEGORY(storeLog, "quillet.store")

void FailureTrace::failed(const QString& message) {
    ++failures_;
    // Every attempt is counted, but a repeated message is not logged again.
    if (message == current_) return;
    current_ = message;
    qCWarning(storeLog, "Couldn't %s; tried again shortly: %s", what_, qUtf8Printable(message));
}

void FailureTrace::worked() {
    if (failures_ == 0) return;
    qCInfo(storeLog, "Could %s again after %d failed attempts.", what_, failures_);
    current_.clear();
    failures_ = 0;
}

} // namespace quillet
