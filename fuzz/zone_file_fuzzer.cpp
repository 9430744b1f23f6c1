// libFuzzer target: a tz database file (TZif) and a POSIX TZ rule as the
// layer reads them. A file is refused or read without reading past its end;
// a read zone gives an offset within a day and some hours of UTC at any
// instant of the store's years, and a wall-clock time an instant that
// offset away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kernel/zone_rules.h"

namespace {

constexpr int64_t MostOffset = 26 * 3600;

void Check(const ppc::kernel::ZoneRules& zone) {
    // 1900 to 2999, in steps that cross the listed changes and the rule's.
    for (int64_t instant = -2208988800; instant < 32503680000; instant += 86400 * 97 + 3607) {
        const int32_t offset = zone.OffsetAt(instant);
        if (offset < -MostOffset || offset > MostOffset) std::abort();
        const int64_t universal = zone.UniversalOf(instant);
        if (universal < instant - 2 * MostOffset || universal > instant + 2 * MostOffset) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto zone = ppc::kernel::ZoneRules::Read(bytes)) Check(*zone);
    if (size < 128) {
        if (const auto zone = ppc::kernel::ZoneRules::OfRule(bytes)) Check(*zone);
    }
    return 0;
}
