/*
 * Converts between .reg text and a RegistryTree. Reading joins continued hex lines, then hands
 * each whole line to a Parser, which remembers the current key between lines and checks a key's
 * names and depth before creating it; a line it cannot use is recorded with its number and
 * skipped. Writing walks the keys in path order and picks a quoted, dword or hex form for each
 * value. The two directions must agree: a form the writer picks has to be one that ParseData turns
 * back into the same type and bytes.
 */
#include "registry/registry_text.h"

#include <algorithm>
#include <optional>

#include "ce/registry.h"

namespace ppc::registry {
namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";
// Bytes per line of a hex value before it continues on the next line.
constexpr size_t kHexBytesPerLine = 25;

// Strips the carriage return too, so lines split at LF read the same whether the file ends them
// with CR LF or LF alone.
std::u16string_view TrimEnd(std::u16string_view text) {
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::u16string_view TrimStart(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
        text.remove_prefix(1);
    }
    return text;
}

int HexDigit(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

// At most 8 digits, so the value fits 32 bits and the multiplication cannot overflow. Empty text
// is refused rather than read as 0; "1F" gives 1 * 16 + 15 = 31.
std::optional<uint32_t> ParseHexNumber(std::u16string_view text) {
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char16_t unit : text) {
        const int digit = HexDigit(unit);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

// A quoted text at the start of `text` with \\ and \" escaped; on success
// `text` is left after the closing quote.
std::optional<std::u16string> ReadQuoted(std::u16string_view& text) {
    if (text.empty() || text.front() != u'"') {
        return std::nullopt;
    }
    std::u16string result;
    for (size_t index = 1; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == u'"') {
            text.remove_prefix(index + 1);
            return result;
        }
        // A backslash escapes only another backslash or a quote; before anything else it is an
        // ordinary character, so C:\\Temp and C:\Temp both read as C:\Temp.
        if (unit == u'\\' && index + 1 < text.size() && (text[index + 1] == u'\\' || text[index + 1] == u'"')) {
            ++index;
        }
        result += text[index];
    }
    return std::nullopt;
}

// No text at all is a valid value of zero bytes, but an empty item in a list is not: "01,,02" and
// "01," are both refused.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    text = TrimStart(TrimEnd(text));
    if (text.empty()) {
        return bytes;
    }
    while (true) {
        const size_t comma = text.find(u',');
        const std::u16string_view item = TrimStart(TrimEnd(text.substr(0, comma)));
        const auto value = ParseHexNumber(item);
        // ParseHexNumber lets up to 8 digits through, so the length check is what keeps an item
        // within one byte. A single digit is accepted.
        if (!value || item.size() > 2) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(*value));
        if (comma == std::u16string_view::npos) {
            return bytes;
        }
        text.remove_prefix(comma + 1);
    }
}

// Builds the bytes of a REG_SZ value: low byte first, plus a two-byte terminator that the quoted
// form does not show. "Hi" becomes 48 00 69 00 00 00.
std::vector<uint8_t> StringBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The data part of a value line, after '='; an error reason otherwise.
std::optional<RegistryValue> ParseData(std::u16string_view data, std::string& reason) {
    RegistryValue value;
    if (data.starts_with(u'"')) {
        auto text = ReadQuoted(data);
        // ReadQuoted has moved `data` past the closing quote, so only blanks may be left; even a
        // trailing comment is refused.
        if (!text || !TrimEnd(data).empty()) {
            reason = "a text value must be one quoted text";
            return std::nullopt;
        }
        value.type = REG_SZ;
        value.data = StringBytes(*text);
        return value;
    }
    if (data.starts_with(u"dword:")) {
        const auto number = ParseHexNumber(TrimEnd(data.substr(6)));
        if (!number) {
            reason = "a dword value needs 1 to 8 hexadecimal digits";
            return std::nullopt;
        }
        value.type = REG_DWORD;
        // Low byte first: dword:12345678 is stored as 78 56 34 12, and dword:1 as 01 00 00 00.
        value.data = {static_cast<uint8_t>(*number), static_cast<uint8_t>(*number >> 8),
                      static_cast<uint8_t>(*number >> 16), static_cast<uint8_t>(*number >> 24)};
        return value;
    }
    if (data.starts_with(u"hex")) {
        data.remove_prefix(3);
        value.type = REG_BINARY;
        if (data.starts_with(u'(')) {
            const size_t close = data.find(u')');
            // With "hex" removed, "(7):" has its ')' at index 2, so the type is the one character
            // from index 1. It is read as hexadecimal: hex(10) means type 16.
            const auto type = close == data.npos ? std::nullopt : ParseHexNumber(data.substr(1, close - 1));
            if (!type) {
                reason = "the type in hex(...) must be a hexadecimal number";
                return std::nullopt;
            }
            value.type = *type;
            data.remove_prefix(close + 1);
        }
        if (!data.starts_with(u':')) {
            reason = "hex data must follow a ':'";
            return std::nullopt;
        }
        auto bytes = ParseHexBytes(data.substr(1));
        if (!bytes) {
            reason = "hex data must be bytes of two hexadecimal digits separated by commas";
            return std::nullopt;
        }
        value.data = std::move(*bytes);
        return value;
    }
    reason = "unknown kind of value";
    return std::nullopt;
}

// Takes whole lines in file order. Besides the result, which must outlive the parser, the current
// section is all that carries over from one line to the next.
class Parser {
public:
    explicit Parser(ParsedRegistry& result) : result_(result) {}

    void Line(int number, std::u16string_view line) {
        if (line.empty() || line.starts_with(u';') || line == kHeader || line == kOldHeader) {
            return;
        }
        std::string reason;
        if (line.starts_with(u'[')) {
            Section(line, reason);
        } else if (line.starts_with(u'"') || line.starts_with(u'@')) {
            Value(line, reason);
        } else {
            reason = "neither a [key] nor a \"name\"=value line";
        }
        // An empty reason means success, so a failing path that sets none would drop its line
        // without a record.
        if (!reason.empty()) {
            result_.unreadable.push_back({number, reason});
        }
    }

private:
    void Section(std::u16string_view line, std::string& reason) {
        // Cleared before any check, so values under a refused key line are refused too instead of
        // landing in the key above it.
        section_.reset();
        if (!line.ends_with(u']') || line.size() < 3) {
            reason = "a key line must end with ']'";
            return;
        }
        const std::u16string_view path = line.substr(1, line.size() - 2);
        const std::u16string_view root = path.substr(0, path.find(u'\\'));
        if (!RegistryTree::IsRootName(root)) {
            reason = "a key must start with HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS";
            return;
        }
        if (path.find(u"\\\\") != path.npos || path.ends_with(u'\\')) {
            reason = "a key name must not be empty";
            return;
        }
        size_t levels = 0;
        // Steps through the names below the root. In HKEY_USERS\A\B the root has 10 characters, so
        // names start at 11 and 13 and `levels` ends at 2. For a bare root the start is already
        // past the end and it stays 0.
        for (size_t start = root.size() + 1; start <= path.size(); ++levels) {
            const size_t end = std::min(path.find(u'\\', start), path.size());
            if (end - start > MaximumKeyName) {
                reason = "a key name is longer than " + std::to_string(MaximumKeyName) + " characters";
                return;
            }
            start = end + 1;
        }
        if (levels > DeepestKeyLevel) {
            reason = "a key nests deeper than " + std::to_string(DeepestKeyLevel) + " levels below its root";
            return;
        }
        // A key may be named twice: Create leaves an existing key and its values alone, so the
        // later section adds to it.
        result_.tree.Create(path);
        section_ = std::u16string(path);
    }

    void Value(std::u16string_view line, std::string& reason) {
        if (!section_) {
            reason = "a value outside a readable [key] section";
            return;
        }
        std::u16string name;
        if (line.starts_with(u'@')) {
            line.remove_prefix(1);
        } else {
            auto quoted = ReadQuoted(line);
            if (!quoted) {
                reason = "the value name's quotes are not closed";
                return;
            }
            name = std::move(*quoted);
        }
        line = TrimStart(line);
        if (!line.starts_with(u'=')) {
            reason = "'=' must follow the value name";
            return;
        }
        auto value = ParseData(TrimStart(line.substr(1)), reason);
        if (!value) {
            return;
        }
        value->name = std::move(name);
        // Find cannot return null here: section_ is set only after Create has made that key, and
        // the parser removes none. A repeated value name replaces the earlier data.
        result_.tree.Find(*section_)->SetValue(std::move(*value));
    }

    ParsedRegistry& result_;
    std::optional<std::u16string> section_;
};

// A text value can be written in quotes only if it reads back to the same
// bytes: whole units, one terminator at the end and no line breaks.
std::optional<std::u16string_view> AsQuotableText(const RegistryValue& value, std::u16string& storage) {
    const auto& data = value.data;
    if (value.type != REG_SZ || data.size() < 2 || data.size() % 2 != 0) {
        return std::nullopt;
    }
    storage.clear();
    // Stops before the last unit, which must be the terminator and is checked after the loop. A
    // zero any earlier sends the value to the hex form.
    for (size_t index = 0; index + 2 < data.size(); index += 2) {
        const auto unit = static_cast<char16_t>(data[index] | (data[index + 1] << 8));
        if (unit == 0 || unit == u'\r' || unit == u'\n') {
            return std::nullopt;
        }
        storage += unit;
    }
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) {
        return std::nullopt;
    }
    // The view points into `storage`, so the caller must keep that string unchanged while it uses
    // the result.
    return storage;
}

void AppendQuoted(std::u16string& out, std::u16string_view text) {
    out += u'"';
    for (const char16_t unit : text) {
        if (unit == u'\\' || unit == u'"') {
            out += u'\\';
        }
        out += unit;
    }
    out += u'"';
}

void AppendHex(std::u16string& out, uint32_t number, int digits) {
    constexpr char16_t kDigits[] = u"0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigits[(number >> shift) & 0xF];
    }
}

void AppendData(std::u16string& out, const RegistryValue& value) {
    std::u16string text;
    if (const auto quotable = AsQuotableText(value, text)) {
        AppendQuoted(out, *quotable);
        return;
    }
    // A dword value of any other length does not fit this form; it goes out as hex with its type,
    // which keeps its bytes.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        out += u"dword:";
        // The top byte is made unsigned before the shift, because as a promoted int it could be
        // shifted into the sign bit.
        AppendHex(out, value.data[0] | value.data[1] << 8 | value.data[2] << 16 | static_cast<uint32_t>(value.data[3]) << 24, 8);
        return;
    }
    out += u"hex";
    if (value.type != REG_BINARY) {
        out += u'(';
        std::u16string type;
        AppendHex(type, value.type, 8);
        // Drops leading zeros, so type 7 goes from 00000007 to 7. Type 0 has no other digit and is
        // written as a single 0.
        const size_t significant = type.find_first_not_of(u'0');
        out += significant == type.npos ? u"0" : type.substr(significant);
        out += u')';
    }
    out += u':';
    for (size_t index = 0; index < value.data.size(); ++index) {
        if (index > 0) {
            out += u',';
            // The comma is already written, so the list is whole again once the reader drops the
            // backslash and the indent and joins the lines. The 26th byte is the first to start a
            // new line.
            if (index % kHexBytesPerLine == 0) {
                out += u"\\\r\n  ";
            }
        }
        AppendHex(out, value.data[index], 2);
    }
}

}  // namespace

ParsedRegistry ParseRegistryText(std::u16string_view text) {
    ParsedRegistry result;
    Parser parser(result);
    // Long hex data continues over lines ending in a backslash. Only such a
    // value line may continue, and a line that starts anything else ends it,
    // so one damaged line cannot swallow the next key.
    std::u16string pending;
    int pendingStart = 0;
    // Hands over the joined line under the number of its first line, where an error is then
    // reported. Line numbers start at 1, so 0 can mean that nothing is pending.
    const auto flush = [&] {
        if (pendingStart != 0) {
            parser.Line(pendingStart, pending);
            pending.clear();
            pendingStart = 0;
        }
    };
    for (int number = 1; !text.empty(); ++number) {
        const size_t end = text.find(u'\n');
        const std::u16string_view line = TrimStart(TrimEnd(text.substr(0, end)));
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (pendingStart != 0) {
            // The interrupted value goes to the parser as far as it got; if its list stops at a
            // comma, it is recorded as unreadable. The current line then falls through and is read
            // as usual.
            if (line.empty() || line.starts_with(u'[') || line.starts_with(u'"') || line.starts_with(u'@') ||
                line.starts_with(u';')) {
                flush();
            } else {
                pending += line;
                if (pending.ends_with(u'\\')) {
                    pending.pop_back();
                } else {
                    flush();
                }
                continue;
            }
        }
        const bool valueLine = line.starts_with(u'"') || line.starts_with(u'@');
        // Matches =hex with no blank after the '=', as the writer puts it; other lines ending in a
        // backslash go to the parser as they are.
        if (valueLine && line.ends_with(u'\\') && line.find(u"=hex") != line.npos) {
            pending = line.substr(0, line.size() - 1);
            pendingStart = number;
            continue;
        }
        parser.Line(number, line);
    }
    // The text may end while a value still waits for its next line.
    flush();
    return result;
}

std::u16string FormatRegistryText(const RegistryTree& tree) {
    std::u16string out;
    AppendRegistryText(out, tree);
    return out;
}

void AppendRegistryText(std::u16string& out, const RegistryTree& tree) {
    out += kHeader;
    out += u"\r\n";
    for (const auto& [folded, key] : tree.Keys()) {
        // The tree holds its roots from the start, so a root without values says nothing and is
        // left out. Other keys are written even when empty, or the next read would lose them.
        const bool isRoot = key.path.find(u'\\') == std::u16string::npos;
        if (isRoot && key.values.empty()) {
            continue;
        }
        out += u"\r\n[";
        out += key.path;
        out += u"]\r\n";
        for (const RegistryValue& value : key.values) {
            if (value.name.empty()) {
                out += u'@';
            } else {
                AppendQuoted(out, value.name);
            }
            out += u'=';
            AppendData(out, value);
            out += u"\r\n";
        }
    }
}

}  // namespace ppc::registry
