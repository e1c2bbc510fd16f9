#include "model/local_zone.h"
#include <QByteArray>
#include <ctime>

namespace quillet {

namespace {
const QByteArray zoneFile = QByteArrayLiteral(":/etc/localtime");
}

void readLocalZoneOnce() {
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", zoneFile);
}

void rereadLocalZone() {
    if (qgetenv("TZ") != zoneFile) return;
    // The C library reloads the zone only when TZ changes: step away and back.
    qputenv("TZ", QByteArrayLiteral("UTC0"));
    tzset();
    qputenv("TZ", zoneFile);
    tzset();
}

} // namespace quillet
