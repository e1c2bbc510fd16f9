#pragma once
#include <QDateTime>

namespace quillet {

// Dates are stored as seconds since 2001-01-01 00:00:00 UTC (REAL).
double toStoreSeconds(const QDateTime& date);
QDateTime fromStoreSeconds(double seconds);

} // namespace quillet
