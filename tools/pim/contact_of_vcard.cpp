/*
 * Maps the parsed properties of one vCard onto the fields of a contact record, in a single pass in
 * file order. Some values go straight into the record; names and categories are gathered on the
 * way and written after the loop, because the "file as" text and a generated UID depend on the
 * card as a whole. What finds no place in the record is mostly reported as a note with its line
 * number, and the import of the card goes on.
 */
#include "contact_of_vcard.h"

#include <cstdint>
#include <cstdio>

#include "content_lines.h"
#include "kernel/unicode_text.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

using pimstore::ItemRecord;
using pimstore::TextField;

// Properties of vCard 2.1 to 4.0 that the store has no field for: stored
// without them, with a note. Anything else unknown gets a note of its own.
constexpr const char* NotKept[] = {
    "ADR",    "AGENT",  "ANNIVERSARY", "BDAY",        "CALADRURI", "CALURI",  "CLASS",   "CLIENTPIDMAP",
    "FBURL",  "GENDER", "GEO",         "IMPP",        "KEY",       "KIND",    "LABEL",   "LANG",
    "LOGO",   "MAILER", "MEMBER",      "NAME",        "NICKNAME",  "NOTE",    "PHOTO",   "PRODID",
    "PROFILE", "RELATED", "REV",       "ROLE",        "SORT-STRING", "SOUND", "SOURCE",  "TZ",
    "URL",    "XML",
};

// The field our export names for a value written after an empty one.
bool IsPlaced(const ContentLine& line, const char* field) {
    // Only the first value of the parameter counts. A line without the parameter, or with an empty
    // list, is not placed.
    const auto* values = line.Parameter("X-PIM-FIELD");
    return values != nullptr && !values->empty() && EqualsIgnoringCase(values->front(), field);
}

bool IsNotKept(const std::string& name) {
    for (const char* known : NotKept) {
        // The comparison is exact and relies on ParseLine having put property names in upper case.
        if (name == known) return true;
    }
    return false;
}

// A value as text: 2.1 escapes only semicolons (in structured values), the
// later versions backslash, comma, semicolon and line breaks.
std::string TextOf(const VCard& card, std::string_view value) {
    if (card.version != "2.1") return Unescape(value);
    std::string text;
    for (size_t at = 0; at < value.size(); ++at) {
        // In a 2.1 card "Smith\; Co" becomes "Smith; Co", while the backslash in "C:\temp" stays,
        // as no semicolon follows it.
        if (value[at] == '\\' && at + 1 < value.size() && value[at + 1] == ';') ++at;
        text += value[at];
    }
    return text;
}

std::u16string Wide(const std::string& text) { return kernel::ToUtf16(text); }

std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(" \t");
    // A text of blanks only becomes empty, so the callers' empty tests cover it too.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// 64-bit FNV-1a: a stable name for a card that came without a UID.
std::string ContentUid(const VCard& card) {
    // Names and values are hashed in file order, parameters are not. Changing a value or the order
    // of properties therefore gives another UID, changing a TYPE does not. Altering this
    // calculation would give cards imported earlier a new UID on the next import.
    uint64_t hash = 14695981039346656037ull;
    auto add = [&](std::string_view text) {
        for (char byte : text) {
            hash ^= uint8_t(byte);
            hash *= 1099511628211ull;
        }
        // The byte 0xFF, which UTF-8 text does not contain, closes each string. Without it "AB"
        // then "C" would hash the same as "A" then "BC".
        hash ^= 0xFF;
        hash *= 1099511628211ull;
    };
    for (const ContentLine& line : card.properties) {
        add(line.name);
        add(line.value);
    }
    char text[40];
    std::snprintf(text, sizeof text, "vcard-%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

std::u16string DefaultFormattedName(const ItemRecord& contact) {
    std::u16string name = contact.Text(TextField::FirstName);
    const std::u16string& last = contact.Text(TextField::LastName);
    // The space goes in only between two names, so a contact with just one of them gets no stray
    // blank.
    if (!name.empty() && !last.empty()) name += u' ';
    name += last;
    const size_t first = name.find_first_not_of(u" \t");
    // Trimming comes before the empty tests below, so names made of blanks still give way to the
    // company and then to the e-mail address.
    name = first == std::u16string::npos ? std::u16string() : name.substr(first, name.find_last_not_of(u" \t") - first + 1);
    if (name.empty()) name = contact.Text(TextField::CompanyName);
    if (name.empty()) name = contact.Text(TextField::Email1Address);
    return name;
}

// Returns a contact even for a card with no usable property; such a record holds little more than
// its UID.
ItemRecord ContactOfVCard(const VCard& card, ImportNotes& notes) {
    ItemRecord record;
    record.kind = pimstore::ItemKind::Contact;
    std::string formatted, given, family;
    bool hasName = false;
    int emails = 0;
    std::vector<std::string> categories;
    for (int nested : card.nestedCardLines) notes.Add(nested, "a vCard inside a vCard (AGENT) is not kept");
    for (const ContentLine& line : card.properties) {
        const std::string& name = line.name;
        // The first text that is not empty wins. A later one is dropped with a note even if it is
        // the same, and an empty one is ignored silently.
        auto keep = [&](TextField field, std::string text) {
            if (text.empty()) return;
            if (!record.Text(field).empty()) {
                notes.Add(line.line, "a second " + name + " is not kept (the store has one)");
                return;
            }
            record.Text(field) = Wide(text);
        };
        if (name == "FN") {
            if (formatted.empty()) formatted = Trimmed(TextOf(card, line.value));
        } else if (name == "N") {
            // The raw value is split before its parts are unescaped; the other way round an
            // escaped semicolon would look like a separator. At least one part always comes back,
            // so parts[0] exists. "Doe;Ann;M" gives family "Doe", given "Ann" and a note about the
            // middle name.
            const auto parts = SplitUnescaped(line.value, ';');
            family = Trimmed(TextOf(card, parts[0]));
            given = parts.size() > 1 ? Trimmed(TextOf(card, parts[1])) : "";
            for (size_t part = 2; part < parts.size() && part < 5; ++part) {
                // Indexed by the position in N, hence the two empty entries for the family and
                // given names, which the loop skips.
                static const char* const names[] = {"", "", "middle names", "name prefixes", "name suffixes"};
                if (!Trimmed(TextOf(card, parts[part])).empty()) {
                    notes.Add(line.line, std::string(names[part]) + " in N are not kept (the store has first and last names)");
                }
            }
            hasName = true;
        } else if (name == "ORG") {
            const auto parts = SplitUnescaped(line.value, ';');
            keep(TextField::CompanyName, Trimmed(TextOf(card, parts[0])));
            if (parts.size() > 1 && !Trimmed(TextOf(card, parts[1])).empty()) {
                notes.Add(line.line, "departments in ORG are not kept (the store has the company)");
            }
        } else if (name == "TITLE") {
            keep(TextField::JobTitle, Trimmed(TextOf(card, line.value)));
        } else if (name == "TEL") {
            std::string number = Trimmed(TextOf(card, line.value));
            // Version 4.0 may write a number as a URI, so "tel:555" is stored as "555".
            if (card.version == "4.0" && number.rfind("tel:", 0) == 0) number = number.substr(4);
            if (number.empty()) continue;
            const bool fax = line.HasType("FAX"), pager = line.HasType("PAGER");
            std::vector<TextField> places;
            // This comes before the choice of a place, so that a line typed both WORK and FAX does
            // not take the field for the work telephone.
            if (fax || pager) {
                notes.Add(line.line, std::string(fax ? "fax" : "pager") + " numbers are not kept (the store has no field for them)");
                continue;
            }
            // The order of these tests decides when several types are given: a number marked both
            // WORK and CELL becomes the mobile one. The export's own mark goes first, so a second
            // home number stays second even when the first is empty.
            if (IsPlaced(line, "HOME2")) {
                places = {TextField::Home2TelephoneNumber};
            } else if (line.HasType("CELL")) {
                places = {TextField::MobileTelephoneNumber};
            } else if (line.HasType("WORK")) {
                places = {TextField::BusinessTelephoneNumber};
            } else if (line.HasType("HOME")) {
                places = {TextField::HomeTelephoneNumber, TextField::Home2TelephoneNumber};
            } else {  // no place named: the first free of home, home 2, work
                places = {TextField::HomeTelephoneNumber, TextField::Home2TelephoneNumber,
                          TextField::BusinessTelephoneNumber};
            }
            bool kept = false;
            // The first empty place is taken and nothing is overwritten. Of three HOME numbers,
            // the first fills home, the second home 2, and the third ends in the note below.
            for (TextField place : places) {
                if (record.Text(place).empty()) {
                    record.Text(place) = Wide(number);
                    kept = true;
                    break;
                }
            }
            if (!kept) notes.Add(line.line, "a telephone number is not kept: the store's fields of its kind are taken");
        } else if (name == "EMAIL") {
            std::string address = Trimmed(TextOf(card, line.value));
            if (address.empty()) continue;
            static constexpr TextField places[] = {TextField::Email1Address, TextField::Email2Address,
                                                   TextField::Email3Address};
            // Our own export names a later place when the one before is empty.
            if (IsPlaced(line, "EMAIL2") && emails < 1) emails = 1;
            // `emails` is the index of the next place and only moves forward. If the sole address
            // is marked EMAIL3, it goes from 0 to 2, the address lands in the third field, and the
            // count ends at 3, which means full.
            if (IsPlaced(line, "EMAIL3") && emails < 2) emails = 2;
            if (emails == 3) {
                notes.Add(line.line, "e-mail addresses after the third are not kept (the store has three)");
                continue;
            }
            record.Text(places[emails++]) = Wide(address);
        } else if (name == "CATEGORIES") {
            // Splitting before unescaping keeps an escaped comma inside its category. Several
            // CATEGORIES lines add up in one list.
            for (std::string_view part : SplitUnescaped(line.value, ',')) {
                std::string category = Trimmed(TextOf(card, part));
                if (!category.empty()) categories.push_back(std::move(category));
            }
        } else if (name == "UID") {
            record.uid = Wide(Trimmed(TextOf(card, line.value)));
        } else if (IsNotKept(name)) {
            notes.Add(line.line, name + " is not kept (the store has no field for it)");
        } else if (name.rfind("X-", 0) == 0) {
            notes.Add(line.line, name + " is not kept (an extension the store has no field for)");
        } else {
            notes.Add(line.line, "unknown property " + name + " is not kept");
        }
    }
    // An N property, even an empty one, prevents this. Without it "Ann Doe" goes whole into the
    // first name, as nothing tells where the family name begins.
    if (!hasName && !formatted.empty()) {
        given = formatted;  // a card known only by its formatted name (4.0 needs no N)
    }
    // Both names must be in the record before DefaultFormattedName reads them below. With N
    // "Doe;Ann", the formatted name "Ann Doe" leaves "file as" empty, while "Doe, Ann" is stored
    // there.
    record.Text(TextField::FirstName) = Wide(given);
    record.Text(TextField::LastName) = Wide(family);
    // "File as" holds the formatted name when it says more than the name the
    // card would be shown by anyway (as the export writes it).
    if (kernel::ToUtf16(formatted) != DefaultFormattedName(record)) record.Text(TextField::FileAs) = Wide(formatted);
    std::string joined;
    for (const std::string& category : categories) joined += (joined.empty() ? "" : ", ") + category;
    record.Text(TextField::Categories) = Wide(joined);
    // Covers a missing UID as well as one that was empty or blank.
    if (record.uid.empty()) record.uid = Wide(ContentUid(card));
    return record;
}

}  // namespace ppc::pim
