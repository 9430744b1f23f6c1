// Contacts of the store as vCard 3.0, the version address books read most
// widely: CRLF line ends, lines folded at 75 octets, values escaped.
#pragma once

#include <string>

#include "pimstore/item_record.h"

namespace ppc::pim {

// The contact's fields, then the properties it keeps (record.keptProperties)
// as they came, in their order.
std::string VCardOfContact(const pimstore::ItemRecord& contact);

// A content line folded at 75 octets (never inside a UTF-8 sequence), with
// its CRLF: shared with the iCalendar writer's own lines.
std::string FoldedLine(const std::string& line);
// A text value with backslash, comma, semicolon and line breaks escaped.
std::string Escaped(const std::string& text);

}  // namespace ppc::pim
