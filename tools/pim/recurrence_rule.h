// iCalendar recurrence rules (RRULE) and the store's patterns, both ways.
// The store holds daily, weekly, monthly (by day or by weekday) and yearly
// (by day or by weekday) patterns; a rule outside them is refused with the
// reason, and the item keeps its first occurrence.
#pragma once

#include <libical/ical.h>

#include <optional>
#include <string>

#include "pimstore/item_record.h"

namespace ppc::pim {

struct RuleOutcome {
    std::optional<pimstore::Recurrence> pattern;
    std::string refused;  // why the store cannot hold the rule
};

// `start` is the series' first start in the device's time, `until` the
// rule's UNTIL in the device's time. `dayShift` is how many days the start
// moved going from its own time zone into the device's (a weekly rule's
// days move with it).
RuleOutcome RecurrenceOfRule(const icalrecurrencetype& rule, double start, std::optional<double> until, bool allDay,
                             int dayShift);

// The most times a year a yearly rule can match, read from its BY parts
// without expanding it.
long MostMatchesInAYear(const icalrecurrencetype& rule);

// The RRULE value (without "RRULE:") for a pattern of a series starting at
// `start`, floating time (or dates, for an all-day series).
std::string RuleOfRecurrence(const pimstore::Recurrence& pattern, double start, bool allDay);

}  // namespace ppc::pim
