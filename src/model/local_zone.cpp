#include "model/local_zone.h"
#include <QByteArray>

namespace quillet {

void readLocalZoneOnce() {
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", QByteArray(":/etc/localtime"));
}

} // namespace quillet
