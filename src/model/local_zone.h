#pragma once

namespace quillet {

// Without TZ, the C library looks at /etc/localtime again for every local-time conversion,
// which makes loading and restoring a large store several times slower; naming the zone file
// in TZ makes it read the file once. Call before the first date is converted.
void readLocalZoneOnce();

// Reads the system zone file again (after readLocalZoneOnce), so a changed system time zone
// takes effect; does nothing when the zone was set from outside in TZ.
void rereadLocalZone();

} // namespace quillet
