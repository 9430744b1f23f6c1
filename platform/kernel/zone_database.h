// The host's tz database: a zone's rules by its name (TZID), read from the zoneinfo folder and never from outside it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/zone_rules.h"

namespace ppc::kernel {

// Where Debian's tzdata keeps the zones.
inline const std::filesystem::path HostZoneFolder = "/usr/share/zoneinfo";

// Whether `name` can name a zone file beneath the folder: letters, digits
// and "/_+-." only, in parts that are neither empty, "." nor "..", with no
// leading "/", at most 255 characters.
bool IsZoneName(std::string_view name);

// The rules of the zone `name` in the host's tz database, or nothing for a
// name that is not a zone there (IsZoneName false, no such file, a file that
// is no TZif one, a link that leads out of the folder). A zone once read is
// kept for the process.
std::shared_ptr<const ZoneRules> ZoneNamed(std::string_view name);
// The same from another folder, read each time (for tests).
std::shared_ptr<const ZoneRules> ZoneNamedIn(const std::filesystem::path& folder, std::string_view name);

// The bytes of the regular file open as `descriptor`, when it holds no more
// than a zone file may (MostZoneFileBytes).
std::optional<std::string> ReadZoneBytes(int descriptor);

}  // namespace ppc::kernel
