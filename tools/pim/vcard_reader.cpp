// vCard files read line by line into cards, each handed over as it ends.
#include "vcard_reader.h"

#include <optional>

#include "import_notes.h"
#include "read_limits.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

// Returns -1 for anything but a hex digit, which no digit's value can equal.
int HexValue(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    return -1;
}

// Yields raw bytes, not text: "=C3=A9" becomes the two bytes C3 A9, which mean a character only
// once the character set is applied. A "=" with fewer than two characters after it is refused like
// one followed by other letters.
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
    if (line.parameters.empty() || (!line.Parameter("ENCODING") && !line.Parameter("CHARSET"))) {
        // Most values: UTF-8 as written, checked where they stand instead of
        // copied through the conversion of another set.
        if (InvalidUtf8At(line.value)) {
            throw InputError(line.line, "the value of " + line.name +
                                            " is not valid UTF-8 (and no CHARSET parameter names another set)");
        }
        if (line.value.find('\0') != std::string::npos) {
            throw InputError(line.line, "the value of " + line.name + " holds a NUL character, which the store cannot keep");
        }
        return;
    }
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

// The cards of a file, read line by line, each handed over as it ends.
class CardsReading {
public:
    CardsReading(ImportNotes& notes, const std::function<void(VCard&)>& each) : notes_(notes), each_(each) {}

    void Take(ContentLine& line, std::string_view unfolded) {
        anyLine_ = true;
        CountBytes(unfolded);
        const bool begin = line.name == "BEGIN", end = line.name == "END";
        const bool vcardValue = EqualsIgnoringCase(line.value, "VCARD");
        if (!card_) return BeginCard(line, unfolded, begin && vcardValue);
        if (begin) return BeginNested(line, vcardValue);
        if (end) return EndCard(line, vcardValue);
        if (depth_ > 0 || fault_) return;
        TakeProperty(line, unfolded);
    }
    void NotALine(const InputError& error) {
        anyLine_ = true;
        Faulty(error);
    }
    void Finish() {
        if (!anyLine_) throw InputError(1, "the file is empty: it holds no vCard");
        if (card_) {
            // Cut short: the cards before it that ended are kept.
            const InputError cutShort(card_->line, "the vCard that begins here has no END:VCARD");
            if (notes_.Strict()) throw cutShort;
            notes_.Skip(cutShort, card_->line, "vCard");
        }
    }

private:
    // A fault inside a card is the card's; outside one, its line's alone.
    void Faulty(const InputError& error) {
        if (!card_) return notes_.Skip(error, error.line, "");
        if (notes_.Strict()) throw error;
        if (!fault_) fault_ = error;
    }
    void CountBytes(std::string_view unfolded) {
        if (!card_) return;
        cardBytes_ += unfolded.size();
        if (cardBytes_ > kLargestItem) {
            throw InputError(card_->line, "the vCard that begins here is larger than the " + SizeText(kLargestItem) +
                                              " pim import reads of one");
        }
    }
    // A line outside a card, which only a BEGIN:VCARD may be.
    void BeginCard(const ContentLine& line, std::string_view unfolded, bool beginsCard) {
        if (!beginsCard) {
            if (cardsBegun_ == 0) throw InputError(line.line, "not a vCard file: it must begin with BEGIN:VCARD");
            return Faulty(InputError(line.line, line.name + " outside a vCard (after its END:VCARD)"));
        }
        ++cardsBegun_;
        card_.emplace(std::move(spare_));
        card_->line = line.line;
        cardBytes_ = unfolded.size();
    }
    // A card inside the card (2.1's AGENT), passed over.
    void BeginNested(const ContentLine& line, bool vcardValue) {
        if (!vcardValue) return Faulty(InputError(line.line, "BEGIN:" + line.value + " inside a vCard"));
        if (++depth_ >= kDeepestNesting) {
            throw InputError(line.line, "vCards nested more than " + std::to_string(kDeepestNesting) +
                                            " deep (in the one on line " + std::to_string(card_->line) + ")");
        }
        card_->nestedCardLines.push_back(line.line);
    }
    // The END of a nested card, or of the card, which is then handed over
    // (or skipped for its first fault).
    void EndCard(const ContentLine& line, bool vcardValue) {
        if (!vcardValue) return Faulty(InputError(line.line, "END:" + line.value + " inside a vCard"));
        if (depth_ > 0) {
            --depth_;
            return;
        }
        if (card_->version.empty()) card_->version = "3.0";  // often left out; 3.0 reads the others' values too
        if (fault_) {
            notes_.Skip(*fault_, card_->line, "vCard");
        } else {
            each_(*card_);
        }
        // The next card takes this one's room for its lines.
        spare_ = std::move(*card_);
        spare_.version.clear();
        spare_.properties.clear();
        spare_.writtenText.clear();
        spare_.writtenLines.clear();
        spare_.nestedCardLines.clear();
        card_.reset();
        fault_.reset();
    }
    void TakeProperty(ContentLine& line, std::string_view unfolded) {
        if (line.name == "VERSION") {
            if (line.value != "2.1" && line.value != "3.0" && line.value != "4.0") {
                return Faulty(InputError(line.line, "vCard version " + line.value + " is not known (2.1, 3.0 and 4.0 are)"));
            }
            card_->version = line.value;
            return;
        }
        try {
            DecodeValue(line);
        } catch (const InputError& error) {
            return Faulty(error);
        }
        card_->properties.push_back(std::move(line));
        card_->AddWrittenLine(unfolded);
    }

    ImportNotes& notes_;
    const std::function<void(VCard&)>& each_;
    bool anyLine_ = false;
    size_t cardsBegun_ = 0;
    std::optional<VCard> card_;
    VCard spare_;  // empty, with the room the last card's lines took
    std::optional<InputError> fault_;  // the first of the current card, which is then skipped
    size_t depth_ = 0;                 // cards nested in the current one
    size_t cardBytes_ = 0;             // of the current card's lines, unfolded
};

}  // namespace

bool LooksLikeVCard(std::string_view fileBytes) {
    const auto text = TextOfFileBytes(fileBytes.substr(0, 4096));
    if (!text) return false;
    const size_t start = text->find_first_not_of(" \t\r\n");
    // BEGIN:VCARD is 11 characters long; a shorter remainder simply compares unequal. Leading
    // blanks and empty lines are passed over and case does not matter.
    return start != std::string::npos && UpperAscii(text->substr(start, 11)) == "BEGIN:VCARD";
}

void ForEachVCard(std::string_view fileBytes, const std::function<void(VCard&)>& each) {
    TextOfBytes source(fileBytes);
    ImportNotes strict(true);
    ForEachVCard(source, strict, each);
}

void ForEachVCard(TextSource& source, ImportNotes& notes, const std::function<void(VCard&)>& each) {
    CardsReading reading(notes, each);
    ForEachContentLine(
        source, true, [&](ContentLine& line, std::string_view unfolded) { reading.Take(line, unfolded); },
        [&](const InputError& error) { reading.NotALine(error); });
    reading.Finish();
}

std::vector<VCard> ReadVCards(std::string_view fileBytes) {
    std::vector<VCard> cards;
    ForEachVCard(fileBytes, [&](VCard& card) { cards.push_back(std::move(card)); });
    return cards;
}

}  // namespace ppc::pim
