// The first reading of an iCalendar file: its nesting checked, and what the second reading needs before any item.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "calendar_components.h"
#include "import_notes.h"
#include "text_source.h"

namespace ppc::pim {

// What a first reading of the file's lines finds before any item is read:
// its nesting checked, each calendar's time zones (a VTIMEZONE may follow
// the events that name it), the UIDs of series that have changed
// occurrences in the file (which may come before their series), and the
// faults of items and lines, which the second reading passes over.
struct CalendarOutline {
    std::vector<HeldLines> zones;  // each calendar's VTIMEZONEs
    std::set<std::string> changedSeries;
    size_t zoneBytes = 0, seriesBytes = 0;  // held in them
    // The first fault of each faulty component, by the line it begins on,
    // and of each line outside any, by its own: with the component's name,
    // empty for a line.
    std::map<int, std::pair<InputError, std::string>> faults;
    std::set<int> passedLines;  // read as content lines, but taken out for a fault
};

// Strict, a fault of an item or a line refuses the file; a faulty time zone
// always does (see ZoneRules), as does holding more than one item's size
// until the end of the file.
CalendarOutline Outline(TextSource& source, bool strict);

// What is held until the end of the file (every calendar's time zones; the
// changed occurrences and their series) is bounded as one item is.
InputError TooMuchHeld(int line, const std::string& what);
inline constexpr const char* kChangesHeld =
    "the changed occurrences (RECURRENCE-ID) and their series, to the one that begins here,";

}  // namespace ppc::pim
