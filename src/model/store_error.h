#pragma once
#include <QString>
#include <stdexcept>

namespace quillet {

// A failure of the persistence layer; what() carries SQLite's own text.
class StoreError : public std::runtime_error {
public:
    // `code` is SQLite's (extended) result code behind it, 0 when SQLite reported nothing.
    explicit StoreError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), code_(code) {}
    QString message() const { return QString::fromStdString(what()); }
    int code() const { return code_; }
    // Whether SQLite found the file damaged (a malformed page, or no database at all).
    bool isDamage() const {
        const int primary = code_ & 0xff;
        return primary == 11 /* SQLITE_CORRUPT */ || primary == 26 /* SQLITE_NOTADB */;
    }

private:
    int code_ = 0;
};

} // namespace quillet
