// A vCard made a contact of the store, property by property.
#include "contact_of_vcard.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>

#include "content_lines.h"
#include "kernel/unicode_text.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

using pimstore::ItemRecord;
using pimstore::TextField;

// Properties that describe the file rather than the contact (its writer,
// when it was written): passed over with a note.
constexpr const char* NotKept[] = {"PRODID", "REV"};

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

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// The telephone type an Apple label names ("Mobile", "_$!<HomeFAX>!$_"):
// CELL, HOME, WORK, FAX or PAGER, or nothing for one of the user's own.
std::string TypeOfLabel(std::string label) {
    if (label.size() > 8 && label.rfind("_$!<", 0) == 0 && label.compare(label.size() - 4, 4, ">!$_") == 0) {
        label = label.substr(4, label.size() - 8);
    }
    label = UpperAscii(label);
    if (label == "MOBILE" || label == "CELL" || label == "IPHONE") return "CELL";
    if (label == "HOME" || label == "WORK" || label == "PAGER") return label;
    if (label.size() >= 3 && label.compare(label.size() - 3, 3, "FAX") == 0) return "FAX";
    return {};
}

// Whether a TEL is of `type`: by its group's label when that names one, by
// its TYPE otherwise.
bool IsOfType(const ContentLine& line, const std::string& labelType, std::string_view type) {
    return labelType.empty() ? line.HasType(type) : labelType == type;
}

// The start of a content line, up to the colon before its value (none
// inside a quoted parameter value).
size_t ValueColon(std::string_view written) {
    bool quoted = false;
    for (size_t at = 0; at < written.size(); ++at) {
        if (written[at] == '"') quoted = !quoted;
        if (written[at] == ':' && !quoted) return at;
    }
    return written.size();
}

// A property kept as the file wrote it. One whose value the reader had to
// decode (quoted-printable, a character set other than UTF-8) is kept
// decoded, without those parameters, escaped as 3.0 escapes text: the
// store keeps text, and the export writes UTF-8.
std::string KeptLine(const VCard& card, const ContentLine& line, std::string_view written) {
    const auto* encoding = line.Parameter("ENCODING");
    const auto* charset = line.Parameter("CHARSET");
    const bool quotedPrintable = encoding != nullptr && !encoding->empty() &&
                                 EqualsIgnoringCase(encoding->front(), "QUOTED-PRINTABLE");
    const bool otherCharset = charset != nullptr && !charset->empty() && !EqualsIgnoringCase(charset->front(), "UTF-8");
    if (!quotedPrintable && !otherCharset) return std::string(written);
    const std::string_view head = written.substr(0, ValueColon(written));
    std::string kept;
    bool quoted = false;
    size_t part = 0;
    for (size_t at = 0; at <= head.size(); ++at) {
        if (at < head.size() && head[at] == '"') quoted = !quoted;
        if (at < head.size() && (head[at] != ';' || quoted)) continue;
        const std::string_view piece = head.substr(part, at - part);
        const std::string upper = UpperAscii(std::string(piece));
        const bool decoded = upper == "QUOTED-PRINTABLE" || upper == "ENCODING=QUOTED-PRINTABLE" ||
                             upper.rfind("CHARSET=", 0) == 0;
        if (!decoded) kept += (part == 0 ? "" : ";") + std::string(piece);
        part = at + 1;
    }
    kept += ':';
    const bool version21 = card.version == "2.1";
    for (size_t at = 0; at < line.value.size(); ++at) {
        const char character = line.value[at];
        if (character == '\r' || character == '\n') {
            kept += "\\n";
            if (character == '\r' && at + 1 < line.value.size() && line.value[at + 1] == '\n') ++at;
        } else if (version21 && character == '\\' && at + 1 < line.value.size() && line.value[at + 1] == ';') {
            kept += "\\;";
            ++at;
        } else if (version21 && (character == '\\' || character == ',')) {
            kept += '\\';
            kept += character;
        } else {
            kept += character;
        }
    }
    return kept;
}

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

// What became of a property.
enum class Placed {
    InField,  // read into the contact's fields
    Kept,     // kept as written
    Dropped,  // passed over with a note
};

// Reads one card into a contact, property by property.
class ContactReader {
public:
    ContactReader(const VCard& card, ImportNotes& notes) : card_(card), notes_(notes) {
        record_.kind = pimstore::ItemKind::Contact;
    }

    ItemRecord Read() {
        for (int nested : card_.nestedCardLines) notes_.Add(nested, "a vCard inside a vCard (AGENT) is not kept");
        ReadLabels();
        for (size_t index = 0; index < card_.properties.size(); ++index) {
            const ContentLine& line = card_.properties[index];
            const Placed placed = ReadProperty(line);
            if (placed == Placed::Kept) {
                keptLines_.push_back(index);
            } else if (placed == Placed::InField && !line.group.empty()) {
                groupsInFields_.push_back(UpperAscii(line.group));
            }
        }
        record_.keptProperties = KeptProperties();
        ReadNames();
        std::string joined;
        for (const std::string& category : categories_) joined += (joined.empty() ? "" : ", ") + category;
        record_.Text(TextField::Categories) = Wide(joined);
        if (record_.uid.empty()) record_.uid = Wide(ContentUid(card_));
        return std::move(record_);
    }

private:
    // Apple's address books name a property's kind by a label in its group
    // ("item1.TEL" with "item1.X-ABLabel"), before or after it.
    void ReadLabels() {
        for (const ContentLine& line : card_.properties) {
            if (!line.group.empty() && line.name == "X-ABLABEL") {
                labels_.emplace_back(UpperAscii(line.group), TextOf(card_, line.value));
            }
        }
    }
    std::string LabelOf(const ContentLine& line) const {
        if (line.group.empty()) return {};
        const std::string group = UpperAscii(line.group);
        for (const auto& [labelGroup, label] : labels_) {
            if (labelGroup == group) return label;
        }
        return {};
    }

    Placed ReadProperty(const ContentLine& line) {
        const std::string& name = line.name;
        bool inField = true;
        if (name == "FN") {
            inField = ReadFormattedName(line);
        } else if (name == "N" && !hasName_) {
            ReadName(line);
        } else if (name == "ORG") {
            inField = ReadOrganization(line);
        } else if (name == "TITLE") {
            inField = Fill(TextField::JobTitle, TextOf(card_, line.value));
        } else if (name == "TEL") {
            inField = ReadTelephone(line);
        } else if (name == "EMAIL") {
            inField = ReadEmail(line);
        } else if (name == "CATEGORIES") {
            for (std::string_view part : SplitUnescaped(line.value, ',')) {
                std::string category = Trimmed(TextOf(card_, part));
                if (!category.empty()) categories_.push_back(std::move(category));
            }
        } else if (name == "UID") {
            record_.uid = Wide(Trimmed(TextOf(card_, line.value)));
        } else if (IsNotKept(name) || (name == "AGENT" && !card_.nestedCardLines.empty())) {
            notes_.Add(line.line, name == "AGENT" ? "AGENT is not kept (it holds a vCard of its own)"
                                                  : name + " is not kept (it describes the file the contact came in)");
            return Placed::Dropped;
        } else {
            inField = false;
        }
        return inField ? Placed::InField : Placed::Kept;
    }
    // A value for a field: false when the field is taken already, and the
    // value is then kept as written. An empty one fills nothing.
    bool Fill(TextField field, const std::string& text) {
        if (text.empty()) return true;
        if (!record_.Text(field).empty()) return false;
        record_.Text(field) = Wide(text);
        return true;
    }
    bool ReadFormattedName(const ContentLine& line) {
        if (hasFormatted_) return false;
        formatted_ = TextOf(card_, line.value);
        hasFormatted_ = true;
        explicitFileAs_ = IsPlaced(line, "FILEAS");
        return true;
    }
    void ReadName(const ContentLine& line) {
        const auto parts = SplitUnescaped(line.value, ';');
        family_ = TextOf(card_, parts[0]);
        given_ = parts.size() > 1 ? TextOf(card_, parts[1]) : "";
        for (size_t part = 2; part < parts.size() && part < 5; ++part) {
            static const char* const names[] = {"", "", "middle names", "name prefixes", "name suffixes"};
            if (!IsBlank(TextOf(card_, parts[part]))) {
                notes_.Add(line.line, std::string(names[part]) + " in N are not kept (the store has first and last names)");
            }
        }
        hasName_ = true;
    }
    bool ReadOrganization(const ContentLine& line) {
        const auto parts = SplitUnescaped(line.value, ';');
        const bool inField = Fill(TextField::CompanyName, TextOf(card_, parts[0]));
        if (inField && parts.size() > 1 && !IsBlank(TextOf(card_, parts[1]))) {
            notes_.Add(line.line, "departments in ORG are not kept (the store has the company)");
        }
        return inField;
    }
    bool ReadTelephone(const ContentLine& line) {
        std::string number = TextOf(card_, line.value);
        if (card_.version == "4.0" && number.rfind("tel:", 0) == 0) number = number.substr(4);
        const std::string labelType = TypeOfLabel(LabelOf(line));
        static constexpr TextField home2[] = {TextField::Home2TelephoneNumber};
        static constexpr TextField mobile[] = {TextField::MobileTelephoneNumber};
        static constexpr TextField business[] = {TextField::BusinessTelephoneNumber};
        static constexpr TextField home[] = {TextField::HomeTelephoneNumber, TextField::Home2TelephoneNumber};
        static constexpr TextField unnamed[] = {TextField::HomeTelephoneNumber, TextField::Home2TelephoneNumber,
                                                TextField::BusinessTelephoneNumber};
        std::span<const TextField> places;
        if (number.empty() || IsOfType(line, labelType, "FAX") || IsOfType(line, labelType, "PAGER")) {
            places = {};  // no field for them: kept as written
        } else if (IsPlaced(line, "HOME2")) {
            places = home2;
        } else if (IsOfType(line, labelType, "CELL")) {
            places = mobile;
        } else if (IsOfType(line, labelType, "WORK")) {
            places = business;
        } else if (IsOfType(line, labelType, "HOME")) {
            places = home;
        } else {  // no place named: the first free of home, home 2, work
            places = unnamed;
        }
        for (TextField place : places) {
            if (record_.Text(place).empty()) {
                record_.Text(place) = Wide(number);
                return true;
            }
        }
        return false;
    }
    bool ReadEmail(const ContentLine& line) {
        const std::string address = TextOf(card_, line.value);
        static constexpr TextField places[] = {TextField::Email1Address, TextField::Email2Address,
                                               TextField::Email3Address};
        // Our own export names a later place when the one before is empty.
        if (IsPlaced(line, "EMAIL2") && emails_ < 1) emails_ = 1;
        if (IsPlaced(line, "EMAIL3") && emails_ < 2) emails_ = 2;
        if (address.empty() || emails_ == 3) return false;
        record_.Text(places[emails_++]) = Wide(address);
        return true;
    }
    // The properties kept as written, but a label whose group's property
    // went into a field, which is read with it.
    std::u16string KeptProperties() const {
        std::u16string kept;
        for (size_t index : keptLines_) {
            const ContentLine& line = card_.properties[index];
            if (line.name == "X-ABLABEL" && std::find(groupsInFields_.begin(), groupsInFields_.end(),
                                                      UpperAscii(line.group)) != groupsInFields_.end()) {
                continue;
            }
            if (!kept.empty()) kept += u"\r\n";
            kept += Wide(KeptLine(card_, line, card_.WrittenLine(index)));
        }
        return kept;
    }
    void ReadNames() {
        if (!hasName_ && hasFormatted_) {
            given_ = formatted_;  // a card known only by its formatted name (4.0 needs no N)
        }
        record_.Text(TextField::FirstName) = Wide(given_);
        record_.Text(TextField::LastName) = Wide(family_);
        // "File as" holds the formatted name when it says more than the name
        // the card would be shown by anyway, or when our export says it was set.
        if (explicitFileAs_ || kernel::ToUtf16(formatted_) != DefaultFormattedName(record_)) {
            record_.Text(TextField::FileAs) = Wide(formatted_);
        }
    }

    const VCard& card_;
    ImportNotes& notes_;
    ItemRecord record_;
    std::string formatted_, given_, family_;
    bool hasFormatted_ = false, hasName_ = false, explicitFileAs_ = false;
    int emails_ = 0;  // the e-mail places taken
    std::vector<std::string> categories_;
    std::vector<std::pair<std::string, std::string>> labels_;  // group, label
    std::vector<std::string> groupsInFields_;  // whose property went into a field: their label goes with it
    std::vector<size_t> keptLines_;           // of the properties kept as written
};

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

ItemRecord ContactOfVCard(const VCard& card, ImportNotes& notes) { return ContactReader(card, notes).Read(); }

}  // namespace ppc::pim
