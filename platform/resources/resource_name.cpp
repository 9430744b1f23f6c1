#include "resources/resource_name.h"

#include <optional>
#include <string_view>

#include "kernel/case_mapping.h"
#include "kernel/trace.h"

namespace ppc::resources {
namespace {

// "#123" names the resource with id 123, as the platform allows.
std::optional<WORD> NumberedKey(std::u16string_view text) {
    // A lone "#" is ordinary text.
    if (text.size() < 2 || text.front() != u'#') return std::nullopt;
    uint32_t value = 0;
    for (char16_t unit : text.substr(1)) {
        if (unit < u'0' || unit > u'9') return std::nullopt;
        value = value * 10 + uint32_t(unit - u'0');
        // Checked after each digit, so the value never exceeds 655359 and cannot overflow.
        // "#65536" is therefore no id and is compared as text.
        if (value > 0xFFFF) return std::nullopt;
    }
    return WORD(value);
}

}  // namespace

bool NameMatches(const NameOrId& field, LPCWSTR key) {
    if (key == nullptr) return false;
    if (IS_INTRESOURCE(key)) return field.isId && field.id == LOWORD(key);
    std::u16string_view text = std::u16string_view(key);
    if (std::optional<WORD> id = NumberedKey(text)) return field.isId && field.id == *id;
    return !field.isId && kernel::SameTextIgnoringCase(field.text, text);
}

std::string Describe(LPCWSTR key) {
    if (key == nullptr) return "(null)";
    if (IS_INTRESOURCE(key)) return "#" + std::to_string(LOWORD(key));
    return kernel::TraceQuote(std::u16string_view(key));
}

std::string Describe(const NameOrId& field) {
    if (field.isId) return "#" + std::to_string(field.id);
    return kernel::TraceQuote(field.text);
}

}  // namespace ppc::resources
