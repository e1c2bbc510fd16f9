#pragma once
#include <QLoggingCategory>

namespace quillet {

// The store's log: failures of saving and of taking in other programs' changes ("quillet.store").
Q_DECLARE_LOGGING_CATEGORY(storeLog)

// The trace one kind of store work leaves in the store's log: a failure once when it first
// happens (again only when the message changes, however often it is retried), and one line
// when the work succeeds after failing.
class FailureTrace {
public:
    // `what` names the work in the log, e.g. "save the store".
    explicit FailureTrace(const char* what) : what_(what) {}

    void failed(const QString& message);
    void worked();

private:
    const char* what_;
    QString current_; // the message of the failures in a row; empty after a success
    int failures_ = 0;
};

} // namespace quillet
