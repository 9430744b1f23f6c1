/*
 * Builds the text of one vCard from a contact record, converting each stored field from UTF-16 to
 * UTF-8 on the way. Field values are escaped first, then joined to their property name and
 * separators, and the whole line is folded last, so that the structural semicolons and commas stay
 * bare and the fold counts the escapes too. Empty optional fields give no line. Properties kept
 * from an import follow the fields and are only folded, since they already carry their own names
 * and escapes.
 */
#include "vcard_writer.h"

#include <cstdint>

#include "contact_of_vcard.h"
#include "kernel/unicode_text.h"

namespace ppc::pim {
namespace {

using pimstore::TextField;

std::string Utf8(const pimstore::ItemRecord& record, TextField field) { return kernel::ToUtf8(record.Text(field)); }

// Strips spaces and tabs at both ends; text of nothing else gives an empty string, which the
// category loop drops.
std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string Escaped(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        if (character == '\\' || character == ',' || character == ';') {
            escaped += '\\';
            escaped += character;
        } else if (character == '\r') {
            // CR LF counts as one break, so "a\r\nb" becomes a\nb with a single escape; a lone CR
            // or LF gives one as well.
            escaped += "\\n";
            if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
        } else if (character == '\n') {
            escaped += "\\n";
        } else {
            escaped += character;
        }
    }
    return escaped;
}

std::string FoldedLine(const std::string& line) {
    std::string folded;
    size_t width = 0;
    for (size_t at = 0; at < line.size();) {
        size_t length = 1;
        const auto lead = uint8_t(line[at]);
        // The lead byte tells how many octets the character takes, so they are measured and
        // appended together. With 74 octets on the line, a two-octet character would make 76 and
        // moves whole to the next one.
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        if (width + length > 75) {
            folded += "\r\n ";
            // The space that marks a continuation counts towards its 75 octets, leaving 74 for
            // text: 100 ASCII characters split into 75 and 25.
            width = 1;
        }
        folded.append(line, at, length);
        width += length;
        at += length;
    }
    return folded + "\r\n";
}

std::string VCardOfContact(const pimstore::ItemRecord& contact) {
    const std::string first = Utf8(contact, TextField::FirstName), last = Utf8(contact, TextField::LastName);
    std::string formatted = Utf8(contact, TextField::FileAs);
    if (formatted.empty()) formatted = kernel::ToUtf8(DefaultFormattedName(contact));
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    auto line = [&](const std::string& text) { card += FoldedLine(text); };
    line("UID:" + Escaped(kernel::ToUtf8(contact.uid)));
    // N has five parts separated by semicolons; the last three stay empty.
    line("N:" + Escaped(last) + ";" + Escaped(first) + ";;;");
    // A "file as" that is the name it would be written by anyway says so,
    // so that it comes back set.
    const std::u16string& fileAs = contact.Text(TextField::FileAs);
    // An empty "file as" also yields the default name in FN, but without the mark, which keeps the
    // two cases apart.
    const bool fileAsIsName = !fileAs.empty() && fileAs == DefaultFormattedName(contact);
    line(std::string(fileAsIsName ? "FN;X-PIM-FIELD=FILEAS:" : "FN:") + Escaped(formatted));
    auto optional = [&](const char* prefix, TextField field) {
        const std::string value = Utf8(contact, field);
        if (!value.empty()) line(prefix + Escaped(value));
    };
    optional("ORG:", TextField::CompanyName);
    optional("TITLE:", TextField::JobTitle);
    optional("TEL;TYPE=CELL:", TextField::MobileTelephoneNumber);
    optional("TEL;TYPE=HOME,VOICE:", TextField::HomeTelephoneNumber);
    // A second home number or a later e-mail address whose place before it
    // is empty says which field it is, so that it comes back there.
    auto placed = [&](const char* prefix, TextField field, TextField before, const char* name) {
        // With no first address, the second is written as EMAIL;TYPE=INTERNET;X-PIM-FIELD=EMAIL2.
        const bool gap = contact.Text(before).empty();
        optional((std::string(prefix) + (gap ? std::string(";X-PIM-FIELD=") + name : "") + ":").c_str(), field);
    };
    placed("TEL;TYPE=HOME,VOICE", TextField::Home2TelephoneNumber, TextField::HomeTelephoneNumber, "HOME2");
    optional("TEL;TYPE=WORK,VOICE:", TextField::BusinessTelephoneNumber);
    optional("EMAIL;TYPE=INTERNET:", TextField::Email1Address);
    placed("EMAIL;TYPE=INTERNET", TextField::Email2Address, TextField::Email1Address, "EMAIL2");
    placed("EMAIL;TYPE=INTERNET", TextField::Email3Address, TextField::Email2Address, "EMAIL3");
    // The store keeps categories as one text, "Business, Personal".
    const std::string categories = Utf8(contact, TextField::Categories);
    if (!categories.empty()) {
        std::string list;
        size_t at = 0;
        while (at <= categories.size()) {
            size_t comma = categories.find(',', at);
            if (comma == std::string::npos) comma = categories.size();
            const std::string category = Trimmed(categories.substr(at, comma - at));
            // Each name is escaped by itself, so the commas between names remain separators;
            // "Business, , Personal" gives Business,Personal.
            if (!category.empty()) list += (list.empty() ? "" : ",") + Escaped(category);
            at = comma + 1;
        }
        if (!list.empty()) line("CATEGORIES:" + list);
    }
    // What the store has no field for, as it came.
    if (contact.keptProperties) {
        const std::string kept = kernel::ToUtf8(*contact.keptProperties);
        size_t at = 0;
        while (at < kept.size()) {
            size_t end = kept.find("\r\n", at);
            if (end == std::string::npos) end = kept.size();
            if (end > at) line(kept.substr(at, end - at));
            // Steps over the CRLF; after a last line without one it passes the end, which stops
            // the loop.
            at = end + 2;
        }
    }
    return card + "END:VCARD\r\n";
}

}  // namespace ppc::pim
