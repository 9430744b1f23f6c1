// Content lines, the common ground of vCard and iCalendar: folded lines
// joined, each split into group, name, parameters and value, each with the
// file line it began on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text_source.h"

namespace ppc::pim {

struct InputError;

struct ContentParameter {
    std::string name;  // upper case
    std::vector<std::string> values;
};

struct ContentLine {
    int line = 0;
    std::string group;  // vCard's "item1." prefix, without the dot
    std::string name;   // upper case
    std::vector<ContentParameter> parameters;
    std::string value;  // as written: escapes and encodings still in it

    // The values of a parameter, or nothing.
    const std::vector<std::string>* Parameter(std::string_view name) const;
    // Whether TYPE lists `type` (without regard to case).
    bool HasType(std::string_view type) const;
};

// Splits UTF-8 (or, for vCard 2.1, 8-bit) text into content lines. A line
// beginning with a blank or tab continues the one before; with
// `quotedPrintableSoftBreaks`, so does the line after one that ends in "="
// inside a quoted-printable value. vCard 2.1's bare parameters ("TEL;HOME;
// VOICE", "QUOTED-PRINTABLE") come out as TYPE and ENCODING. Blank lines
// are passed over. Throws InputError for a line that is not a content line
// or one longer than the longest property.
std::vector<ContentLine> ReadContentLines(std::string_view text, bool quotedPrintableSoftBreaks);
// The same, handing each line to `each` as it is read, with the line as it
// stands unfolded (valid during the call): a large file is never held,
// whole or as lines. With `notALine`, a line that is not a content line is
// handed to it as its fault, and reading goes on; the limits still throw.
void ForEachContentLine(TextSource& source, bool quotedPrintableSoftBreaks,
                        const std::function<void(ContentLine&, std::string_view unfolded)>& each,
                        const std::function<void(const InputError&)>& notALine = nullptr);

// Backslash escapes of text values (\\, \, \; \n \N) undone.
std::string Unescape(std::string_view value);
// A value split at commas or semicolons that are not escaped, each part
// still escaped.
std::vector<std::string_view> SplitUnescaped(std::string_view value, char separator);

}  // namespace ppc::pim
