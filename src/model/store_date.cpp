#include "model/store_date.h"
#include <cmath>

namespace quillet {

namespace {
constexpr qint64 referenceMsecs = 978307200000; // 2001-01-01T00:00:00Z since 1970
}

double toStoreSeconds(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch() - referenceMsecs) / 1000.0;
}

QDateTime fromStoreSeconds(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceMsecs);
}

} // namespace quillet
