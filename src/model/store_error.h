#pragma once
#include <QString>
#include <stdexcept>

namespace quillet {

// A failure of the persistence layer; what() carries SQLite's own text.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace quillet
