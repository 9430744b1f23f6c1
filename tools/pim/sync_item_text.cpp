// Item files read and written through the vCard and iCalendar readers and writers.
#include "sync_item_text.h"

#include <span>
#include <vector>

#include "calendar_reader.h"
#include "calendar_writer.h"
#include "contact_of_vcard.h"
#include "import_notes.h"
#include "vcard_reader.h"
#include "vcard_writer.h"

namespace ppc::pim::sync {

using pimstore::ItemKind;
using pimstore::ItemRecord;

ItemRecord ItemOfText(const std::string& text) {
    std::vector<ItemRecord> items;
    // A fault in any item of the file is the file's: a file read in part
    // would be written back from that part.
    ImportNotes notes(true);
    if (LooksLikeVCard(text)) {
        ForEachVCard(text, [&](VCard& card) { items.push_back(ContactOfVCard(card, notes)); });
    } else if (LooksLikeCalendar(text)) {
        ForEachCalendarItem(text, notes, [&](ReadItem& item) { items.push_back(item.record); });
    } else {
        throw InputError(1, "not a vCard or iCalendar file");
    }
    if (items.size() != 1) {
        throw InputError(1, "holds " + std::to_string(items.size()) + " items, where a synced folder has one a file");
    }
    items[0].oid = 0;
    return items[0];
}

std::string TextOfItem(const ItemRecord& record) {
    if (record.kind == ItemKind::Contact) return VCardOfContact(record);
    return CalendarOfItems(std::span<const ItemRecord>(&record, 1));
}

}  // namespace ppc::pim::sync
