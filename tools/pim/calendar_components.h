// libical's components, made from the content lines held for them.
#pragma once

#include <libical/ical.h>

#include <memory>
#include <string>
#include <string_view>

#include "read_limits.h"

namespace ppc::pim {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
// A component libical made, freed with all it holds.
using OwnedComponent = std::unique_ptr<icalcomponent, ComponentFree>;

// Unfolded content lines, each ended by "\n" (which no line holds), as
// they are kept for libical.
struct HeldLines {
    std::string text;
    // False once they are more than the largest item.
    bool Add(std::string_view line) {
        text += line;
        text += '\n';
        return text.size() <= kLargestItem;
    }
};

// libical's component of lines that hold one whole component (or calendar),
// which are used up; nothing when libical reads none.
OwnedComponent ParseLines(HeldLines& lines);

// A component's name for the notes; libical names no component of its own
// making (BEGIN:FOO, or a BEGIN line it could not read).
std::string ComponentName(icalcomponent* component);

}  // namespace ppc::pim
