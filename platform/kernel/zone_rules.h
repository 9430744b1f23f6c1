// A time zone's offsets from UTC over the years, as a tz database file (TZif) gives them: its listed changes, then its rule for the years after.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kernel/posix_zone_rule.h"

namespace ppc::kernel {

// The largest zone file read: the tz database's are a few kilobytes.
inline constexpr size_t MostZoneFileBytes = 256 * 1024;

class ZoneRules {
public:
    // Nothing for bytes that are no well-formed TZif file (version 1 to 4),
    // or are larger than MostZoneFileBytes.
    static std::optional<ZoneRules> Read(std::string_view file);
    // A zone of a POSIX TZ string alone (a TZ variable that names no file).
    static std::optional<ZoneRules> OfRule(std::string_view rule);

    // The offset from UTC, in seconds east, at `universal` (seconds since
    // 1970, UTC).
    int32_t OffsetAt(int64_t universal) const;
    // The instant of a wall-clock time of the zone (`local`, seconds since
    // 1970 on its clock), as iCalendar reads one: a time the clocks skip
    // takes the offset from before the change, a time they pass twice is
    // its first passing.
    int64_t UniversalOf(int64_t local) const;

    bool operator==(const ZoneRules&) const = default;

private:
    std::vector<int64_t> changes_;  // ascending instants
    std::vector<int32_t> offsets_;  // the offset from each change on
    int32_t firstOffset_ = 0;       // before the first change
    std::optional<PosixZoneRule> later_;  // after the last change
};

}  // namespace ppc::kernel
