#include "contact_of_vcard.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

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
    const auto* values = line.Parameter("X-PIM-FIELD");
    return values != nullptr && !values->empty() && EqualsIgnoringCase(values->front(), field);
}

bool IsNotKept(const std::string& name) {
    for (const char* known : NotKept) {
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
std::string KeptLine(const VCard& card, const ContentLine& line, const std::string& written) {
    const auto* encoding = line.Parameter("ENCODING");
    const auto* charset = line.Parameter("CHARSET");
    const bool quotedPrintable = encoding != nullptr && !encoding->empty() &&
                                 EqualsIgnoringCase(encoding->front(), "QUOTED-PRINTABLE");
    const bool otherCharset = charset != nullptr && !charset->empty() && !EqualsIgnoringCase(charset->front(), "UTF-8");
    if (!quotedPrintable && !otherCharset) return written;
    const std::string_view head = std::string_view(written).substr(0, ValueColon(written));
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
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// 64-bit FNV-1a: a stable name for a card that came without a UID.
std::string ContentUid(const VCard& card) {
    uint64_t hash = 14695981039346656037ull;
    auto add = [&](std::string_view text) {
        for (char byte : text) {
            hash ^= uint8_t(byte);
            hash *= 1099511628211ull;
        }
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
    if (!name.empty() && !last.empty()) name += u' ';
    name += last;
    const size_t first = name.find_first_not_of(u" \t");
    name = first == std::u16string::npos ? std::u16string() : name.substr(first, name.find_last_not_of(u" \t") - first + 1);
    if (name.empty()) name = contact.Text(TextField::CompanyName);
    if (name.empty()) name = contact.Text(TextField::Email1Address);
    return name;
}

ItemRecord ContactOfVCard(const VCard& card, ImportNotes& notes) {
    ItemRecord record;
    record.kind = pimstore::ItemKind::Contact;
    std::string formatted, given, family;
    bool hasFormatted = false, hasName = false, explicitFileAs = false;
    int emails = 0;
    std::vector<std::string> categories;
    for (int nested : card.nestedCardLines) notes.Add(nested, "a vCard inside a vCard (AGENT) is not kept");
    // Apple's address books name a property's kind by a label in its group
    // ("item1.TEL" with "item1.X-ABLabel"), before or after it.
    std::vector<std::pair<std::string, std::string>> labels;  // group, label
    for (const ContentLine& line : card.properties) {
        if (!line.group.empty() && line.name == "X-ABLABEL") {
            labels.emplace_back(UpperAscii(line.group), TextOf(card, line.value));
        }
    }
    auto labelOf = [&](const ContentLine& line) -> std::string {
        if (line.group.empty()) return {};
        const std::string group = UpperAscii(line.group);
        for (const auto& [labelGroup, label] : labels) {
            if (labelGroup == group) return label;
        }
        return {};
    };
    // Groups whose property went into a field: their label goes with it.
    std::vector<std::string> groupsInFields;
    std::vector<size_t> keptLines;
    for (size_t index = 0; index < card.properties.size(); ++index) {
        const ContentLine& line = card.properties[index];
        const std::string& name = line.name;
        bool inField = true, dropped = false;
        // A value for a field that is taken already is kept as written.
        auto keep = [&](TextField field, std::string text) {
            if (text.empty()) return;
            if (!record.Text(field).empty()) {
                inField = false;
                return;
            }
            record.Text(field) = Wide(text);
        };
        if (name == "FN") {
            if (hasFormatted) {
                inField = false;
            } else {
                formatted = TextOf(card, line.value);
                hasFormatted = true;
                explicitFileAs = IsPlaced(line, "FILEAS");
            }
        } else if (name == "N" && !hasName) {
            const auto parts = SplitUnescaped(line.value, ';');
            family = TextOf(card, parts[0]);
            given = parts.size() > 1 ? TextOf(card, parts[1]) : "";
            for (size_t part = 2; part < parts.size() && part < 5; ++part) {
                static const char* const names[] = {"", "", "middle names", "name prefixes", "name suffixes"};
                if (!IsBlank(TextOf(card, parts[part]))) {
                    notes.Add(line.line, std::string(names[part]) + " in N are not kept (the store has first and last names)");
                }
            }
            hasName = true;
        } else if (name == "ORG") {
            const auto parts = SplitUnescaped(line.value, ';');
            keep(TextField::CompanyName, TextOf(card, parts[0]));
            if (inField && parts.size() > 1 && !IsBlank(TextOf(card, parts[1]))) {
                notes.Add(line.line, "departments in ORG are not kept (the store has the company)");
            }
        } else if (name == "TITLE") {
            keep(TextField::JobTitle, TextOf(card, line.value));
        } else if (name == "TEL") {
            std::string number = TextOf(card, line.value);
            if (card.version == "4.0" && number.rfind("tel:", 0) == 0) number = number.substr(4);
            const std::string labelType = TypeOfLabel(labelOf(line));
            std::vector<TextField> places;
            if (number.empty() || IsOfType(line, labelType, "FAX") || IsOfType(line, labelType, "PAGER")) {
                places = {};  // no field for them: kept as written
            } else if (IsPlaced(line, "HOME2")) {
                places = {TextField::Home2TelephoneNumber};
            } else if (IsOfType(line, labelType, "CELL")) {
                places = {TextField::MobileTelephoneNumber};
            } else if (IsOfType(line, labelType, "WORK")) {
                places = {TextField::BusinessTelephoneNumber};
            } else if (IsOfType(line, labelType, "HOME")) {
                places = {TextField::HomeTelephoneNumber, TextField::Home2TelephoneNumber};
            } else {  // no place named: the first free of home, home 2, work
                places = {TextField::HomeTelephoneNumber, TextField::Home2TelephoneNumber,
                          TextField::BusinessTelephoneNumber};
            }
            inField = false;
            for (TextField place : places) {
                if (record.Text(place).empty()) {
                    record.Text(place) = Wide(number);
                    inField = true;
                    break;
                }
            }
        } else if (name == "EMAIL") {
            const std::string address = TextOf(card, line.value);
            static constexpr TextField places[] = {TextField::Email1Address, TextField::Email2Address,
                                                   TextField::Email3Address};
            // Our own export names a later place when the one before is empty.
            if (IsPlaced(line, "EMAIL2") && emails < 1) emails = 1;
            if (IsPlaced(line, "EMAIL3") && emails < 2) emails = 2;
            if (address.empty() || emails == 3) {
                inField = false;
            } else {
                record.Text(places[emails++]) = Wide(address);
            }
        } else if (name == "CATEGORIES") {
            for (std::string_view part : SplitUnescaped(line.value, ',')) {
                std::string category = Trimmed(TextOf(card, part));
                if (!category.empty()) categories.push_back(std::move(category));
            }
        } else if (name == "UID") {
            record.uid = Wide(Trimmed(TextOf(card, line.value)));
        } else if (IsNotKept(name) || (name == "AGENT" && !card.nestedCardLines.empty())) {
            notes.Add(line.line, name == "AGENT"
                                     ? "AGENT is not kept (it holds a vCard of its own)"
                                     : name + " is not kept (it describes the file the contact came in)");
            dropped = true;
        } else {
            inField = false;
        }
        if (dropped) continue;
        if (!inField) {
            keptLines.push_back(index);
        } else if (!line.group.empty()) {
            groupsInFields.push_back(UpperAscii(line.group));
        }
    }
    std::u16string kept;
    for (size_t index : keptLines) {
        const ContentLine& line = card.properties[index];
        if (line.name == "X-ABLABEL" &&
            std::find(groupsInFields.begin(), groupsInFields.end(), UpperAscii(line.group)) != groupsInFields.end()) {
            continue;  // read with the field its group went into
        }
        if (!kept.empty()) kept += u"\r\n";
        kept += Wide(KeptLine(card, line, card.writtenLines[index]));
    }
    record.keptProperties = std::move(kept);
    if (!hasName && hasFormatted) {
        given = formatted;  // a card known only by its formatted name (4.0 needs no N)
    }
    record.Text(TextField::FirstName) = Wide(given);
    record.Text(TextField::LastName) = Wide(family);
    // "File as" holds the formatted name when it says more than the name the
    // card would be shown by anyway, or when our export says it was set.
    if (explicitFileAs || kernel::ToUtf16(formatted) != DefaultFormattedName(record)) {
        record.Text(TextField::FileAs) = Wide(formatted);
    }
    std::string joined;
    for (const std::string& category : categories) joined += (joined.empty() ? "" : ", ") + category;
    record.Text(TextField::Categories) = Wide(joined);
    if (record.uid.empty()) record.uid = Wide(ContentUid(card));
    return record;
}

}  // namespace ppc::pim
