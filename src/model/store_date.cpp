#include "model/store_date.h"
#include <cmath>

namespace quillet {

namespace {
constexpr qint64 referenceMsecs = 978307200000; // 2001-01-01T00:00:00Z since 1970
// The instants a stored date may name: from the first moment of the year 1 to the last of the
// year 9999 (UTC), in seconds since the reference date.
constexpr double firstSeconds = double(-62135596800000 - referenceMsecs) / 1000.0;
constexpr double lastSeconds = double(253402300799999 - referenceMsecs) / 1000.0;
} // namespace

double toStoreSeconds(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch() - referenceMsecs) / 1000.0;
}

std::optional<QDateTime> fromStoreSeconds(double seconds, Qt::TimeSpec spec) {
    // Checked before it becomes an integer, so no value read from a file can overflow.
    if (!(seconds >= firstSeconds && seconds <= lastSeconds)) return std::nullopt; // NaN too
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceMsecs, spec);
}

} // namespace quillet
