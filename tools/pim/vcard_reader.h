// vCard 2.1, 3.0 and 4.0 files read into cards: content lines grouped by
// BEGIN:VCARD and END:VCARD, each value decoded (quoted-printable, CHARSET)
// into UTF-8 and still escaped as its version escapes it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content_lines.h"
#include "import_notes.h"

namespace ppc::pim {

struct VCard {
    int line = 0;          // of its BEGIN:VCARD
    std::string version;   // "2.1", "3.0" or "4.0"
    // Every property but BEGIN, END and VERSION, in file order; values in
    // UTF-8, except those in base64, which stay as written.
    std::vector<ContentLine> properties;
    // Each property's line as the file has it, unfolded: what a contact
    // keeps of a property the store has no field for. The lines stand one
    // after the other in one text, whose room the next card reuses.
    std::string_view WrittenLine(size_t property) const {
        const auto [begin, length] = writtenLines[property];
        return std::string_view(writtenText).substr(begin, length);
    }
    void AddWrittenLine(std::string_view line) {
        writtenLines.emplace_back(writtenText.size(), line.size());
        writtenText += line;
    }
    std::string writtenText;
    std::vector<std::pair<size_t, size_t>> writtenLines;  // where each property's line begins in writtenText, its length
    // Lines of cards nested inside this one (2.1's AGENT), passed over.
    std::vector<int> nestedCardLines;
};

// Throws InputError for a file that is not a vCard file, a broken line, an
// unknown version or character set, bad quoted-printable, or text that is
// not valid in its character set.
std::vector<VCard> ReadVCards(std::string_view fileBytes);
// The same, handing each card to `each` as soon as it ends, before what
// follows it is read: a large file is never held as cards. A fault later in
// the file throws after the cards before it were handed over.
void ForEachVCard(std::string_view fileBytes, const std::function<void(VCard&)>& each);
// The same from a file read in pieces, where a card with a fault of its
// own (a broken line, an unknown version, bad quoted-printable, no END) is
// skipped and told to `notes`, the others handed over; with strict notes,
// as above, it refuses the file. Beyond the limits of read_limits.h
// (nesting, one property, one card) the file is refused.
void ForEachVCard(TextSource& source, ImportNotes& notes, const std::function<void(VCard&)>& each);

// Whether the bytes look like a vCard file (its first line opens a card).
bool LooksLikeVCard(std::string_view fileBytes);

}  // namespace ppc::pim
