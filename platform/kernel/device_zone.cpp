// The device's zone is the host's: the C library's local time is what the
// device's clock and the import read, so the conversions here go through it.
#include "kernel/device_zone.h"

#include <fcntl.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "kernel/descriptor.h"
#include "kernel/zone_database.h"

namespace ppc::kernel {
namespace {

constexpr int64_t SecondsPerDay = 86400;

std::shared_ptr<const ZoneRules> Shared(std::optional<ZoneRules> rules) {
    return rules ? std::make_shared<const ZoneRules>(std::move(*rules)) : nullptr;
}

// A file the host's setting names, read through links as the C library does.
std::shared_ptr<const ZoneRules> RulesOfHostFile(const char* path) {
    const Descriptor file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) return nullptr;
    const auto bytes = ReadZoneBytes(file.get());
    return bytes ? Shared(ZoneRules::Read(*bytes)) : nullptr;
}

std::shared_ptr<const ZoneRules> RulesOfSetting(const std::optional<std::string>& setting) {
    if (!setting) return RulesOfHostFile("/etc/localtime");
    if (setting->empty()) return Shared(ZoneRules::OfRule("UTC0"));
    const std::string name = setting->front() == ':' ? setting->substr(1) : *setting;
    if (!name.empty() && name.front() == '/') return RulesOfHostFile(name.c_str());
    if (auto zone = ZoneNamed(name)) return zone;
    return Shared(ZoneRules::OfRule(name));
}

}  // namespace

std::shared_ptr<const ZoneRules> DeviceZone() {
    // Kept for the setting it was read for: a test may change TZ.
    static std::mutex mutex;
    static std::optional<std::optional<std::string>> keptSetting;
    static std::shared_ptr<const ZoneRules> kept;
    const char* variable = std::getenv("TZ");
    const std::optional<std::string> setting = variable ? std::optional<std::string>(variable) : std::nullopt;
    {
        const std::lock_guard lock(mutex);
        if (keptSetting == setting) return kept;
    }
    auto zone = RulesOfSetting(setting);
    const std::lock_guard lock(mutex);
    keptSetting = setting;
    kept = zone;
    return zone;
}

int64_t DeviceLocalOf(int64_t universal) {
    const time_t instant = time_t(universal);
    struct tm local {};
    if (localtime_r(&instant, &local) == nullptr) return universal;
    return universal + local.tm_gmtoff;
}

int64_t UniversalOfDeviceLocal(int64_t local) {
    int64_t days = local / SecondsPerDay;
    int64_t seconds = local % SecondsPerDay;
    if (seconds < 0) {
        seconds += SecondsPerDay;
        --days;
    }
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
    struct tm civil {};
    civil.tm_year = int(date.year()) - 1900;
    civil.tm_mon = int(unsigned(date.month())) - 1;
    civil.tm_mday = int(unsigned(date.day()));
    civil.tm_hour = int(seconds / 3600);
    civil.tm_min = int(seconds / 60 % 60);
    civil.tm_sec = int(seconds % 60);
    civil.tm_isdst = -1;
    const time_t instant = mktime(&civil);
    return instant == time_t(-1) ? local : int64_t(instant);
}

}  // namespace ppc::kernel
