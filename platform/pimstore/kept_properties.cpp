/*
 * Turns a contact's kept content lines into label and text pairs for display. ShownKeptProperties
 * walks the lines once; Split cuts each into views of the caller's text, and the line's name picks
 * how its value is formatted: AddressText, BirthdayText or Unescaped. Values stay escaped until
 * they are cut at separators, because an escaped separator must not cut. Results gather in three
 * lists that are joined at the end, so the output order does not depend on how the lines are
 * mixed.
 */
#include "pimstore/kept_properties.h"

#include <algorithm>

namespace ppc::pimstore {
namespace {

// Folds ASCII letters only; any other character has to match exactly.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

bool EqualsIgnoringCase(std::u16string_view left, std::u16string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char16_t a, char16_t b) { return Upper(a) == Upper(b); });
}

// The views point into the text given to Split, so a Line must not outlive it.
struct Line {
    std::u16string_view name;
    std::vector<std::u16string_view> types;  // TYPE values, and vCard 2.1's bare ones
    std::u16string_view value;               // still escaped
};

// A content line split into name, types and value: the value begins after
// the first colon outside a quoted parameter value; a group ("item1.")
// comes off the name.
Line Split(std::u16string_view text) {
    Line line;
    size_t colon = 0;
    bool quoted = false;
    while (colon < text.size() && (text[colon] != u':' || quoted)) {
        if (text[colon] == u'"') quoted = !quoted;
        ++colon;
    }
    // Without an unquoted colon the whole text counts as the head and the value is empty.
    line.value = colon < text.size() ? text.substr(colon + 1) : std::u16string_view();
    std::u16string_view head = text.substr(0, colon);
    size_t end = 0;
    quoted = false;
    std::vector<std::u16string_view> parts;
    // Runs one step past the end so that the last part is pushed too; even an empty head gives one
    // part, which parts.front() relies on. "item1.ADR;TYPE=home" gives "item1.ADR" and
    // "TYPE=home".
    for (size_t at = 0; at <= head.size(); ++at) {
        if (at < head.size() && head[at] == u'"') quoted = !quoted;
        if (at == head.size() || (head[at] == u';' && !quoted)) {
            parts.push_back(head.substr(end, at - end));
            end = at + 1;
        }
    }
    line.name = parts.front();
    if (const size_t dot = line.name.find(u'.'); dot != std::u16string_view::npos) {
        line.name = line.name.substr(dot + 1);
    }
    for (size_t index = 1; index < parts.size(); ++index) {
        std::u16string_view parameter = parts[index];
        const size_t equals = parameter.find(u'=');
        if (equals == std::u16string_view::npos) {
            line.types.push_back(parameter);
            continue;
        }
        if (!EqualsIgnoringCase(parameter.substr(0, equals), u"TYPE")) continue;
        std::u16string_view values = parameter.substr(equals + 1);
        // The quotes may enclose the whole list, so they come off before the commas are looked
        // for: "home,work" in quotes gives home and work.
        if (values.size() >= 2 && values.front() == u'"' && values.back() == u'"') {
            values = values.substr(1, values.size() - 2);
        }
        size_t start = 0;
        for (size_t at = 0; at <= values.size(); ++at) {
            if (at == values.size() || values[at] == u',') {
                line.types.push_back(values.substr(start, at - start));
                start = at + 1;
            }
        }
    }
    return line;
}

bool HasType(const Line& line, std::u16string_view type) {
    return std::any_of(line.types.begin(), line.types.end(),
                       [&](std::u16string_view each) { return EqualsIgnoringCase(each, type); });
}

// The value's parts between unescaped `separator`s, each unescaped.
std::vector<std::u16string> Parts(std::u16string_view value, char16_t separator) {
    // Starts with one empty part, so parts.back() is valid from the first character and an empty
    // value still yields one part for Unescaped to take.
    std::vector<std::u16string> parts(1);
    for (size_t at = 0; at < value.size(); ++at) {
        const char16_t c = value[at];
        // The character after a backslash is taken literally, so an escaped separator stays in its
        // part; only n and N become a line break. A lone backslash at the very end is kept as it
        // is.
        if (c == u'\\' && at + 1 < value.size()) {
            const char16_t next = value[++at];
            parts.back() += next == u'n' || next == u'N' ? u'\n' : next;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The whole value, unescaped.
std::u16string Unescaped(std::u16string_view value) { return Parts(value, u'\0').front(); }

// Blank parts leave no stray commas: ";;1 Main St;Springfield;;12345;" becomes "1 Main St,
// Springfield, 12345".
std::u16string AddressText(std::u16string_view value) {
    std::u16string text;
    for (std::u16string& part : Parts(value, u';')) {
        const size_t first = part.find_first_not_of(u" \t\r\n");
        if (first == std::u16string::npos) continue;
        // One character replaces another, so the position in first still holds, and line breaks
        // inside a part become spaces to keep the address on one line.
        std::replace(part.begin(), part.end(), u'\n', u' ');
        if (!text.empty()) text += u", ";
        text += part.substr(first, part.find_last_not_of(u" \t\r\n") - first + 1);
    }
    return text;
}

bool AreDigits(std::u16string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// "19850415", "1985-04-15" (with a time after it or not), "--0415" and
// "--04-15" as "1985-04-15" and "--04-15"; anything else as it is.
std::u16string BirthdayText(std::u16string_view value) {
    const std::u16string text = Unescaped(value);
    std::u16string_view date = text;
    // Without a T, find gives npos and substr keeps the whole text.
    date = date.substr(0, date.find(u'T'));
    std::u16string digits;
    for (char16_t c : date) {
        if (c != u'-') digits += c;
    }
    // The leading dashes must be looked at in date, since digits has lost them: "--0415" and
    // "--04-15" both leave 0415, and only with noYear do four digits count as month and day.
    const bool noYear = date.substr(0, 2) == u"--";
    if (AreDigits(digits) && noYear && digits.size() == 4) {
        return u"--" + digits.substr(0, 2) + u"-" + digits.substr(2);
    }
    if (AreDigits(digits) && !noYear && digits.size() == 8) {
        return digits.substr(0, 4) + u"-" + digits.substr(4, 2) + u"-" + digits.substr(6);
    }
    return text;
}

}  // namespace

std::vector<ShownProperty> ShownKeptProperties(std::u16string_view lines) {
    std::vector<ShownProperty> addresses, birthdays, notes;
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find(u"\r\n", at);
        if (end == std::u16string_view::npos) end = lines.size();
        const std::u16string_view text = lines.substr(at, end - at);
        // Steps over the CRLF; after a last line without one this passes the end of the text,
        // which ends the loop.
        at = end + 2;
        if (text.empty()) continue;
        const Line line = Split(text);
        if (EqualsIgnoringCase(line.name, u"ADR")) {
            std::u16string value = AddressText(line.value);
            if (value.empty()) continue;
            // An address with both types is labelled as the home one, since HOME is tested first.
            const char16_t* label = HasType(line, u"HOME")   ? u"Home addr"
                                    : HasType(line, u"WORK") ? u"Work addr"
                                                             : u"Address";
            addresses.push_back({label, std::move(value)});
        } else if (EqualsIgnoringCase(line.name, u"BDAY")) {
            std::u16string value = BirthdayText(line.value);
            if (!value.empty()) birthdays.push_back({u"Birthday", std::move(value)});
        } else if (EqualsIgnoringCase(line.name, u"NOTE")) {
            std::u16string value = Unescaped(line.value);
            // A note of nothing but white space is dropped, while any other keeps its own spaces
            // and line breaks.
            if (value.find_first_not_of(u" \t\r\n") != std::u16string::npos) {
                notes.push_back({u"Notes", std::move(value)});
            }
        }
    }
    addresses.insert(addresses.end(), birthdays.begin(), birthdays.end());
    addresses.insert(addresses.end(), notes.begin(), notes.end());
    return addresses;
}

}  // namespace ppc::pimstore
