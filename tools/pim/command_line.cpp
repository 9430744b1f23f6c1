/*
 * Turns the words of a command line into checked values, throwing UsageError at the first fault
 * found. ReadOptions pairs names with values but leaves the values as text; ReadNumber and
 * ReadDate then convert one text each, taking in `what` the words that name it in their messages.
 * Both test the characters before converting, so the standard conversions meet only digits.
 * RefuseMalformedText looks at the raw arguments and needs none of the others. No state is kept
 * between calls.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "pimstore/store_dates.h"

namespace ppc::pim {
namespace {

// The length test comes first, so the iterators stay within the text. Only ASCII 0 to 9 pass: a
// sign or a space fails.
bool AllDigits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    return std::all_of(text.begin() + long(from), text.begin() + long(from + count),
                       [](char character) { return character >= '0' && character <= '9'; });
}

// Call only after AllDigits has passed the same range: std::stoi would skip leading spaces, accept
// a sign and throw its own exceptions instead of UsageError.
int Number(const std::string& text, size_t from, size_t count) { return std::stoi(text.substr(from, count)); }

}  // namespace

// `known` must not be empty, since the first message quotes its front.
std::map<std::string, std::string> ReadOptions(const std::vector<std::string>& arguments, size_t first,
                                               const std::vector<std::string>& known) {
    std::map<std::string, std::string> options;
    for (size_t index = first; index < arguments.size(); index += 2) {
        const std::string& name = arguments[index];
        if (name.rfind("--", 0) != 0) {
            throw UsageError("expected an option such as --" + known.front() + ", not \"" + name + "\"");
        }
        const std::string bare = name.substr(2);
        if (std::find(known.begin(), known.end(), bare) == known.end()) {
            std::string list;
            for (const std::string& each : known) list += (list.empty() ? "--" : ", --") + each;
            throw UsageError("unknown option " + name + " (known: " + list + ")");
        }
        // Whatever follows a name is its value, even a word that itself begins with "--".
        if (index + 1 >= arguments.size()) {
            throw UsageError("option " + name + " needs a value");
        }
        // emplace does not overwrite: for a name already present it reports false.
        if (!options.emplace(bare, arguments[index + 1]).second) {
            throw UsageError("option " + name + " is given twice");
        }
    }
    return options;
}

uint64_t ReadNumber(const std::string& text, const std::string& what, uint64_t lowest, uint64_t highest) {
    // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
    // 18446744073709551615, so stoull cannot overflow. Leading zeros count towards the nineteen.
    if (text.empty() || text.size() > 19 || !AllDigits(text, 0, text.size())) {
        throw UsageError(what + " must be a whole number, not \"" + text + "\"");
    }
    const uint64_t value = std::stoull(text);
    if (value < lowest || value > highest) {
        throw UsageError(what + " must be between " + std::to_string(lowest) + " and " + std::to_string(highest) +
                         ", not " + text);
    }
    return value;
}

double ReadDate(const std::string& text, const std::string& what) {
    const bool dateOnly = text.size() == 10;
    const bool withTime = text.size() == 16 && text[10] == 'T' && text[13] == ':' && AllDigits(text, 11, 2) &&
                          AllDigits(text, 14, 2);
    // The length is settled first, so the fixed positions read after it exist.
    if (!(dateOnly || withTime) || !AllDigits(text, 0, 4) || text[4] != '-' || !AllDigits(text, 5, 2) ||
        text[7] != '-' || !AllDigits(text, 8, 2)) {
        throw UsageError(what + " must be a date as YYYY-MM-DD or YYYY-MM-DDTHH:MM, not \"" + text + "\"");
    }
    const int year = Number(text, 0, 4), month = Number(text, 5, 2), day = Number(text, 8, 2);
    const int hour = withTime ? Number(text, 11, 2) : 0, minute = withTime ? Number(text, 14, 2) : 0;
    if (year < pimstore::FirstStoreYear || year > pimstore::LastStoreYear) {
        throw UsageError(what + " " + text + " is " + pimstore::OutsideStoreDates());
    }
    // The shape alone lets 2023-02-30 or T24:00 through; they are refused here.
    if (!com::IsValidDate(year, month, day) || hour > 23 || minute > 59) {
        throw UsageError(what + " is not a date of the calendar: \"" + text + "\"");
    }
    return com::AutomationDate(year, month, day, hour, minute);
}

void RefuseMalformedText(const std::vector<std::string>& arguments) {
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (kernel::IsValidUtf8(argument)) continue;
        std::string shown;
        for (const char character : argument) {
            // Where char is signed, byte E9 would be negative and print as FFFFFFE9; unsigned, it
            // gives \xE9.
            const auto byte = static_cast<unsigned char>(character);
            if (byte >= 0x20 && byte < 0x7F) {
                shown += character;
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                shown += escaped;
            }
        }
        // A preceding "--name" identifies the value better than a position; otherwise the position
        // is given, counted from 1.
        const bool optionValue = index > 0 && arguments[index - 1].starts_with("--");
        throw UsageError((optionValue ? "the value of " + arguments[index - 1] : "argument " + std::to_string(index + 1)) +
                         " is not UTF-8 text: \"" + shown + "\"");
    }
}

}  // namespace ppc::pim
