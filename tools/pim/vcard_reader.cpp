#include "vcard_reader.h"

#include <optional>

#include "import_notes.h"
#include "read_limits.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

int HexValue(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    return -1;
}

std::string DecodeQuotedPrintable(std::string_view value, const ContentLine& line) {
    std::string bytes;
    bytes.reserve(value.size());
    for (size_t at = 0; at < value.size(); ++at) {
        if (value[at] != '=') {
            bytes += value[at];
            continue;
        }
        const int high = at + 1 < value.size() ? HexValue(value[at + 1]) : -1;
        const int low = at + 2 < value.size() ? HexValue(value[at + 2]) : -1;
        if (high < 0 || low < 0) {
            throw InputError(line.line, "the quoted-printable value of " + line.name + " has \"=\" without two hex digits");
        }
        bytes += char(high * 16 + low);
        at += 2;
    }
    return bytes;
}

void DecodeValue(ContentLine& line) {
    std::string encoding;
    if (const auto* values = line.Parameter("ENCODING"); values != nullptr && !values->empty()) {
        encoding = UpperAscii(values->front());
    }
    if (encoding == "B" || encoding == "BASE64") return;  // pictures and sounds: kept as written
    if (!encoding.empty() && encoding != "QUOTED-PRINTABLE" && encoding != "8BIT" && encoding != "7BIT") {
        throw InputError(line.line, "unknown encoding " + encoding + " of " + line.name);
    }
    std::string bytes = encoding == "QUOTED-PRINTABLE" ? DecodeQuotedPrintable(line.value, line) : std::move(line.value);
    std::string charset = "UTF-8";
    if (const auto* values = line.Parameter("CHARSET"); values != nullptr && !values->empty()) charset = values->front();
    auto text = ToUtf8(bytes, charset);
    if (!text) {
        const auto known = ToUtf8("", charset);
        throw InputError(line.line, known ? "the value of " + line.name + " is not valid " + UpperAscii(charset) +
                                                (line.Parameter("CHARSET") ? "" : " (and no CHARSET parameter names another set)")
                                          : "unknown character set " + charset + " of " + line.name);
    }
    if (text->find('\0') != std::string::npos) {
        throw InputError(line.line, "the value of " + line.name + " holds a NUL character, which the store cannot keep");
    }
    line.value = std::move(*text);
}

}  // namespace

bool LooksLikeVCard(std::string_view fileBytes) {
    const auto text = TextOfFileBytes(fileBytes.substr(0, 4096));
    if (!text) return false;
    const size_t start = text->find_first_not_of(" \t\r\n");
    return start != std::string::npos && UpperAscii(text->substr(start, 11)) == "BEGIN:VCARD";
}

void ForEachVCard(std::string_view fileBytes, const std::function<void(VCard&)>& each) {
    TextOfBytes source(fileBytes);
    ImportNotes strict(true);
    ForEachVCard(source, strict, each);
}

void ForEachVCard(TextSource& source, ImportNotes& notes, const std::function<void(VCard&)>& each) {
    bool anyLine = false;
    size_t cardsBegun = 0;
    std::optional<VCard> card;
    std::optional<InputError> fault;  // the first of the current card, which is then skipped
    size_t depth = 0;       // cards nested in the current one
    size_t cardBytes = 0;  // of the current card's lines, unfolded
    // A fault inside a card is the card's; outside one, its line's alone.
    auto faulty = [&](const InputError& error) {
        if (!card) return notes.Skip(error, error.line, "");
        if (notes.Strict()) throw error;
        if (!fault) fault = error;
    };
    auto eachLine = [&](ContentLine& line, std::string_view unfolded) {
        anyLine = true;
        if (card) {
            cardBytes += unfolded.size();
            if (cardBytes > kLargestItem) {
                throw InputError(card->line, "the vCard that begins here is larger than the " + SizeText(kLargestItem) +
                                                 " pim import reads of one");
            }
        }
        const bool begin = line.name == "BEGIN", end = line.name == "END";
        const bool vcardValue = EqualsIgnoringCase(line.value, "VCARD");
        if (!card) {
            if (!begin || !vcardValue) {
                if (cardsBegun == 0) throw InputError(line.line, "not a vCard file: it must begin with BEGIN:VCARD");
                return faulty(InputError(line.line, line.name + " outside a vCard (after its END:VCARD)"));
            }
            ++cardsBegun;
            card.emplace();
            card->line = line.line;
            cardBytes = unfolded.size();
            return;
        }
        if (begin) {
            if (!vcardValue) return faulty(InputError(line.line, "BEGIN:" + line.value + " inside a vCard"));
            if (++depth >= kDeepestNesting) {
                throw InputError(line.line, "vCards nested more than " + std::to_string(kDeepestNesting) +
                                                " deep (in the one on line " + std::to_string(card->line) + ")");
            }
            card->nestedCardLines.push_back(line.line);
            return;
        }
        if (end) {
            if (!vcardValue) return faulty(InputError(line.line, "END:" + line.value + " inside a vCard"));
            if (depth > 0) {
                --depth;
                return;
            }
            if (card->version.empty()) card->version = "3.0";  // often left out; 3.0 reads the others' values too
            if (fault) {
                notes.Skip(*fault, card->line, "vCard");
            } else {
                each(*card);
            }
            card.reset();
            fault.reset();
            return;
        }
        if (depth > 0 || fault) return;
        if (line.name == "VERSION") {
            if (line.value != "2.1" && line.value != "3.0" && line.value != "4.0") {
                return faulty(
                    InputError(line.line, "vCard version " + line.value + " is not known (2.1, 3.0 and 4.0 are)"));
            }
            card->version = line.value;
            return;
        }
        try {
            DecodeValue(line);
        } catch (const InputError& error) {
            return faulty(error);
        }
        card->properties.push_back(std::move(line));
        card->writtenLines.emplace_back(unfolded);
    };
    ForEachContentLine(source, true, eachLine, [&](const InputError& error) {
        anyLine = true;
        faulty(error);
    });
    if (!anyLine) throw InputError(1, "the file is empty: it holds no vCard");
    if (card) {
        // Cut short: the cards before it that ended are kept.
        const InputError cutShort(card->line, "the vCard that begins here has no END:VCARD");
        if (notes.Strict()) throw cutShort;
        notes.Skip(cutShort, card->line, "vCard");
    }
}

std::vector<VCard> ReadVCards(std::string_view fileBytes) {
    std::vector<VCard> cards;
    ForEachVCard(fileBytes, [&](VCard& card) { cards.push_back(std::move(card)); });
    return cards;
}

}  // namespace ppc::pim
