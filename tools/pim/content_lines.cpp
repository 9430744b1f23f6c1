#include "content_lines.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "import_notes.h"
#include "read_limits.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

bool IsNameCharacter(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '-' || character == '_';
}

std::string TooLong() {
    return "the property that begins here is longer than the " + SizeText(kLongestProperty) +
           " pim import reads of one";
}

// The text's lines one at a time, each with its number; "\r\n", "\r" and
// "\n" each end one. A line within one piece of the text is a view of it;
// one that runs across pieces is gathered, up to the longest property.
class PhysicalLines {
public:
    explicit PhysicalLines(TextSource& source) : source_(source) {}
    // False after the last line; the line stays valid until the next call.
    bool Next(std::string_view& line, int& number) {
        if (!partial_) gathered_.clear();
        for (;;) {
            if (piece_.empty()) {
                if (ended_) {
                    if (!partial_) return false;
                    partial_ = false;
                    line = gathered_;
                    number = number_++;
                    return true;
                }
                try {
                    piece_ = source_.NextPiece();
                } catch (const TextSourceFault& fault) {
                    throw InputError(number_, fault.what());
                }
                nextNewline_ = nextReturn_ = nullptr;  // a new piece, maybe in the room of the last
                if (piece_.empty()) {
                    ended_ = true;
                    continue;
                }
                if (newlineOfCarriageReturn_ && piece_.front() == '\n') piece_.remove_prefix(1);
                newlineOfCarriageReturn_ = false;
                continue;
            }
            size_t end = LineEnd();
            if (end == std::string_view::npos) {
                Gather(piece_);
                piece_ = {};
                continue;
            }
            if (partial_) {
                Gather(piece_.substr(0, end));
                partial_ = false;
                line = gathered_;
            } else {
                line = piece_.substr(0, end);
            }
            number = number_++;
            if (piece_[end] == '\r') {
                if (end + 1 == piece_.size()) {
                    newlineOfCarriageReturn_ = true;  // a "\n" may open the next piece
                } else if (piece_[end + 1] == '\n') {
                    ++end;
                }
            }
            piece_.remove_prefix(end + 1);
            return true;
        }
    }

private:
    // Where the piece's first line ends: at its first "\r" or "\n". The
    // next of each in the piece is looked for with memchr only once the
    // line before it is read, so that the piece is scanned once for each
    // (find_first_of looks each byte up in the set).
    size_t LineEnd() {
        const char* begin = piece_.data();
        const char* end = begin + piece_.size();
        auto next = [&](const char*& found, char wanted) {
            if (found != nullptr && found >= begin) return;
            const void* at = std::memchr(begin, wanted, piece_.size());
            found = at != nullptr ? static_cast<const char*>(at) : end;  // the piece's end: none in it
        };
        next(nextNewline_, '\n');
        next(nextReturn_, '\r');
        const char* first = std::min(nextNewline_, nextReturn_);
        return first == end ? std::string_view::npos : size_t(first - begin);
    }
    void Gather(std::string_view part) {
        if (gathered_.size() + part.size() > kLongestProperty) throw InputError(number_, TooLong());
        gathered_ += part;
        partial_ = true;
    }
    TextSource& source_;
    std::string_view piece_;
    const char* nextNewline_ = nullptr;  // in the piece, at or after its start; its end for none
    const char* nextReturn_ = nullptr;
    std::string gathered_;
    bool partial_ = false, ended_ = false, newlineOfCarriageReturn_ = false;
    int number_ = 1;
};

// Whether the part before the value names quoted-printable (an ENCODING
// parameter or 2.1's bare word).
bool NamesQuotedPrintable(std::string_view line) {
    // Only the part before the first colon is searched, so a value that mentions the word has no
    // effect. Without a colon the whole line is searched.
    const size_t colon = line.find(':');
    return UpperAscii(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// RFC 6868's ^-escapes in parameter values: ^n, ^^ and ^'.
std::string UnescapeParameter(std::string_view value) {
    if (value.find('^') == std::string_view::npos) return std::string(value);
    std::string text;
    for (size_t at = 0; at < value.size(); ++at) {
        if (value[at] == '^' && at + 1 < value.size()) {
            const char next = value[at + 1];
            if (next == 'n' || next == 'N' || next == '^' || next == '\'') {
                text += next == '^' ? '^' : next == '\'' ? '"' : '\n';
                ++at;
                continue;
            }
        }
        text += value[at];
    }
    return text;
}

// `text` upper-cased (ASCII only) into `into`, in the room it has.
void AssignUpperAscii(std::string& into, std::string_view text) {
    into.resize(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        into[at] = character >= 'a' && character <= 'z' ? char(character - 'a' + 'A') : character;
    }
}

// Reads `text` into `line`, in the room the line before left in it: a file
// of many lines allocates for a line only what outgrows the one before.
void ParseLine(std::string_view text, int number, ContentLine& line) {
    line.line = number;
    line.group.clear();
    size_t at = 0;
    auto readName = [&] {
        const size_t begin = at;
        while (at < text.size() && IsNameCharacter(text[at])) ++at;
        return text.substr(begin, at - begin);
    };
    std::string_view name = readName();
    if (at < text.size() && text[at] == '.') {
        line.group.assign(name);
        ++at;
        name = readName();
    }
    if (name.empty() || at >= text.size() || (text[at] != ';' && text[at] != ':')) {
        const std::string shown(text.substr(0, 40));
        throw InputError(number, text.find(':') == std::string_view::npos
                                     ? "\"" + shown + "\" is not a property: it has no colon"
                                     : "\"" + shown + "\" does not begin with a property name");
    }
    AssignUpperAscii(line.name, name);
    // Room for what most lines have, grown once, where a reader took the
    // last line's parameters away.
    if (text[at] == ';' && line.parameters.capacity() == 0) line.parameters.reserve(4);
    size_t parameters = 0;
    while (text[at] == ';') {
        ++at;
        std::string_view parameterName = readName();
        if (parameterName.empty()) throw InputError(number, "a parameter of " + line.name + " has no name");
        if (parameters == line.parameters.size()) line.parameters.emplace_back();
        ContentParameter& parameter = line.parameters[parameters++];
        AssignUpperAscii(parameter.name, parameterName);
        size_t values = 0;
        if (at < text.size() && text[at] == '=') {
            ++at;
            for (;;) {
                if (values == parameter.values.size()) parameter.values.emplace_back();
                std::string& value = parameter.values[values++];
                if (at < text.size() && text[at] == '"') {
                    const size_t close = text.find('"', at + 1);
                    if (close == std::string_view::npos) {
                        throw InputError(number, "a quoted parameter value of " + line.name + " is not closed");
                    }
                    value = UnescapeParameter(text.substr(at + 1, close - at - 1));
                    at = close + 1;
                } else {
                    const size_t begin = at;
                    while (at < text.size() && text[at] != ',' && text[at] != ';' && text[at] != ':') ++at;
                    value = UnescapeParameter(text.substr(begin, at - begin));
                }
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    continue;
                }
                break;
            }
        } else {
            // vCard 2.1: "TEL;HOME;VOICE", "NOTE;QUOTED-PRINTABLE".
            const std::string word = parameter.name;
            const bool encoding = word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "8BIT" || word == "7BIT" ||
                                  word == "B";
            parameter.name = encoding ? "ENCODING" : "TYPE";
            if (values == parameter.values.size()) parameter.values.emplace_back();
            parameter.values[values++] = word;
        }
        parameter.values.resize(values);
        if (at >= text.size() || (text[at] != ';' && text[at] != ':')) {
            throw InputError(number, "the parameters of " + line.name + " are not followed by a colon");
        }
    }
    line.parameters.resize(parameters);
    line.value.assign(text.substr(at + 1));
}

}  // namespace

const std::vector<std::string>* ContentLine::Parameter(std::string_view wanted) const {
    // Gives the first parameter of that name, compared exactly, so `wanted` must be in upper case.
    // The pointer is valid only as long as the line and its parameters are unchanged.
    for (const ContentParameter& parameter : parameters) {
        if (parameter.name == wanted) return &parameter.values;
    }
    return nullptr;
}

bool ContentLine::HasType(std::string_view type) const {
    for (const ContentParameter& parameter : parameters) {
        if (parameter.name != "TYPE") continue;
        for (const std::string& value : parameter.values) {
            // 4.0 and some 3.0 writers put several types in one quoted value:
            // its parts, split at commas that are not escaped, in place.
            const std::string_view text = value;
            size_t begin = 0, at = 0;
            while (at < text.size()) {
                if (text[at] == '\\') {
                    at += 2;
                    continue;
                }
                if (text[at] == ',') {
                    if (EqualsIgnoringCase(text.substr(begin, at - begin), type)) return true;
                    begin = at + 1;
                }
                ++at;
            }
            if (EqualsIgnoringCase(text.substr(begin), type)) return true;
        }
    }
    return false;
}

void ForEachContentLine(TextSource& source, bool quotedPrintableSoftBreaks,
                        const std::function<void(ContentLine&, std::string_view unfolded)>& each,
                        const std::function<void(const InputError&)>& notALine) {
    PhysicalLines physical(source);
    std::string logical;
    // One line read into again and again; `each` may move its parts away.
    ContentLine contentLine;
    int first = 0;
    bool softBreak = false;
    auto finish = [&] {
        if (!logical.empty()) {
            bool parsed = false;
            if (notALine) {
                try {
                    ParseLine(logical, first, contentLine);
                    parsed = true;
                } catch (const InputError& fault) {
                    notALine(fault);
                }
            } else {
                ParseLine(logical, first, contentLine);
                parsed = true;
            }
            if (parsed) each(contentLine, logical);
        }
        logical.clear();
    };
    auto append = [&](std::string_view part) {
        if (logical.size() + part.size() > kLongestProperty) throw InputError(first, TooLong());
        logical += part;
    };
    std::string_view line;
    int number = 0;
    while (physical.Next(line, number)) {
        if (softBreak) {
            logical.pop_back();  // the "=" of the soft break
            append(line);
        } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            if (logical.empty()) {
                if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
                throw InputError(number, "a folded line continues nothing");
            }
            append(line.substr(1));
        } else {
            finish();
            if (line.empty()) continue;
            first = number;
            append(line);
        }
        softBreak = quotedPrintableSoftBreaks && !logical.empty() && logical.back() == '=' &&
                    NamesQuotedPrintable(logical);
    }
    if (softBreak) logical.pop_back();
    finish();
}

std::vector<ContentLine> ReadContentLines(std::string_view text, bool quotedPrintableSoftBreaks) {
    std::vector<ContentLine> lines;
    TextOfBytes source(text);
    ForEachContentLine(source, quotedPrintableSoftBreaks,
                       [&](ContentLine& line, std::string_view) { lines.push_back(std::move(line)); });
    return lines;
}

std::string Unescape(std::string_view value) {
    if (value.find('\\') == std::string_view::npos) return std::string(value);  // most values: one copy
    std::string text;
    text.reserve(value.size());
    for (size_t at = 0; at < value.size(); ++at) {
        if (value[at] == '\\' && at + 1 < value.size()) {
            const char next = value[++at];
            text += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            text += value[at];
        }
    }
    return text;
}

// The parts are views into `value`, which must outlive them, and they are still escaped. "a\;b;c"
// split at semicolons gives "a\;b" and "c".
std::vector<std::string_view> SplitUnescaped(std::string_view value, char separator) {
    std::vector<std::string_view> parts;
    size_t begin = 0;
    for (size_t at = 0; at < value.size(); ++at) {
        if (value[at] == '\\') {
            ++at;
        } else if (value[at] == separator) {
            parts.push_back(value.substr(begin, at - begin));
            begin = at + 1;
        }
    }
    // Added even when empty, so the result has at least one part and a separator at the end yields
    // an empty last one.
    parts.push_back(value.substr(begin));
    return parts;
}

}  // namespace ppc::pim
