// The device's time zone, the host's: its rules, and its local time of an instant and back, as the C library reads them.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/zone_rules.h"

namespace ppc::kernel {

// The device's zone as the host sets it (the TZ variable, else
// /etc/localtime); nothing when that cannot be read as a zone.
std::shared_ptr<const ZoneRules> DeviceZone();

// The device's local time (seconds since 1970 on its clock) of `universal`.
int64_t DeviceLocalOf(int64_t universal);
// The instant of a device's local time, as the C library's mktime reads it.
int64_t UniversalOfDeviceLocal(int64_t local);

}  // namespace ppc::kernel
