// A vCard as a contact of the store: which property fills which field, and
// every other property kept as written.
#pragma once

#include "import_notes.h"
#include "vcard_reader.h"

namespace ppc::pim {

// Names, company, job title, phones by type or by their group's Apple label
// (mobile; home, then home 2; work), e-mail addresses in order, categories
// and the UID, their texts exactly as written. Every property the store has
// no field for, or whose field is taken, is kept with the contact as its
// content line (record.keptProperties, lines joined by CRLF), for the export
// to write back. A card without a UID gets one made from its content, so
// that importing the same file again finds the same contacts.
pimstore::ItemRecord ContactOfVCard(const VCard& card, ImportNotes& notes);

// The formatted name (FN) a contact is written with when it has no "file
// as": its names, else its company, else its first e-mail address.
std::u16string DefaultFormattedName(const pimstore::ItemRecord& contact);

}  // namespace ppc::pim
