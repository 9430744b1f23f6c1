// When a series' occurrences start on the device: at the time of day of its start on its own zone's clock, shown in the device's zone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kernel/zone_rules.h"
#include "pimstore/item_record.h"

namespace ppc::pimstore {

// The most calendar days an occurrence may fall away from its pattern's
// day: where the series' zone and the device's change to summer time on
// different days, an occurrence near midnight moves into the next or the
// day before.
inline constexpr int64_t MostDaysAway = 1;

// The zone of a series' times as the tz database holds it: the TZID of its
// VTIMEZONE, also after a maker's prefix ("/freeassociation.sourceforge.net/
// Europe/Berlin"). Nothing for a floating series, a zone the database does
// not hold or one whose rules are the device's: its occurrences keep the
// device's time of day of its start.
std::shared_ptr<const kernel::ZoneRules> SeriesZone(const ItemRecord& series);

class OccurrenceTimes {
public:
    explicit OccurrenceTimes(const ItemRecord& series);

    // The start, as a device time, of the occurrence the pattern makes on
    // `day` (a com::DayNumber of the pattern, by which the store keeps its
    // deleted and changed occurrences).
    double StartOn(int64_t day) const;
    // The pattern's day of the occurrence that starts at `start` (a device
    // time) as the pattern makes it.
    int64_t DayOfStart(double start) const;
    bool Zoned() const { return zone_ != nullptr; }

private:
    std::shared_ptr<const kernel::ZoneRules> zone_;
    int seconds_ = 0;  // the start's time of day, on the zone's clock when it has one
    // How many days later the start falls on the zone's clock than on the
    // device's: the pattern's days are the device's of the first occurrence.
    int64_t dayShift_ = 0;
};

struct DayOccurrence {
    int64_t day;  // the pattern's
    double start;
};

// The occurrence of `series` that starts on the device's calendar day of
// `date`, as the pattern makes it; nothing when the series has none that
// day or it was deleted.
std::optional<DayOccurrence> OccurrenceFallingOn(const ItemRecord& series, double date);

}  // namespace ppc::pimstore
