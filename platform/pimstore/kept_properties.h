// What the viewer shows of the vCard properties a contact keeps without a
// field of the store: its addresses, birthday and notes, as label and text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ppc::pimstore {

struct ShownProperty {
    std::u16string label;  // "Home addr", "Work addr", "Address", "Birthday", "Notes"
    std::u16string value;
};

// From a contact's kept content lines (joined by CRLF): its addresses (ADR,
// the parts that are not empty, joined by ", "), then its birthday (BDAY, a
// date as "1985-04-15", one without a year as "--04-15"), then its notes
// (NOTE), each in the order they came. Other properties show nothing.
std::vector<ShownProperty> ShownKeptProperties(std::u16string_view lines);

}  // namespace ppc::pimstore
