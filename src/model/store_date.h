#pragma once
#include <QDateTime>
#include <optional>

namespace quillet {

// Dates are stored as seconds since 2001-01-01 00:00:00 UTC (REAL).
double toStoreSeconds(const QDateTime& date);
// The instant, to the millisecond, of a stored date, as a local time or in `spec`; none for a
// value no calendar date holds (before the year 1 or after the year 9999, the infinities, NaN).
std::optional<QDateTime> fromStoreSeconds(double seconds, Qt::TimeSpec spec = Qt::LocalTime);

} // namespace quillet
