/*
 * Scans the restriction from left to right, copies the text between matches, and rebuilds a
 * comparison when its bracketed name is a date property of the given item kind.
 */
#include "restriction_dates.h"

#include <regex>

#include "kernel/unicode_text.h"
#include "pimstore/properties.h"

namespace ppc::pim {

std::u16string WithRestrictionDates(pimstore::ItemKind kind, std::u16string_view restriction) {
    // [Property] OP "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM"; the texts are ASCII
    // where it matters, so the match runs on UTF-8.
    static const std::regex comparison(
        R"re(\[([A-Za-z0-9]+)\](\s*(?:=|<>|<=|>=|<|>)\s*)"(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}))?")re");
    const std::string text = kernel::ToUtf8(std::u16string(restriction));
    std::string rewritten;
    auto last = text.cbegin();
    for (std::sregex_iterator match(text.begin(), text.end(), comparison), end; match != end; ++match) {
        const std::smatch& found = *match;
        const auto property = pimstore::FindProperty(kind, kernel::ToUtf16(found[1].str()));
        rewritten.append(last, found[0].first);
        // A text property may hold something that looks like an ISO date, so such a comparison,
        // like one with an unknown name, is copied back whole.
        if (property && property->type == pimstore::ValueType::Date) {
            // A date without a time means midnight.
            const std::string time = found[6].matched ? found[6].str() + ":" + found[7].str() : "00:00";
            rewritten += "[" + found[1].str() + "]" + found[2].str() + "\"" + found[4].str() + "/" + found[5].str() + "/" +
                         found[3].str() + " " + time + "\"";
        } else {
            rewritten += found[0].str();
        }
        last = found[0].second;
    }
    // Adds what follows the last match, or the whole text when nothing matched.
    rewritten.append(last, text.cend());
    return kernel::ToUtf16(rewritten);
}

}  // namespace ppc::pim
