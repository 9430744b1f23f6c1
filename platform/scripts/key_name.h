// Key presses as device scripts name them: "a", "return", "ctrl+q", "shift+tab".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ppc::scripts {

struct KeyPress {
    int virtualKey = 0;      // VK_*; letters and digits are their upper-case ASCII codes
    char16_t character = 0;  // what the press types; 0 for editing keys and ctrl+ shortcuts
    bool control = false;
    bool shift = false;
};

// Names are case-insensitive; `ctrl+` and `shift+` come first, in any order.
// Returns nothing, with the reason in `error`, for a name it does not know.
std::optional<KeyPress> ParseKeyName(std::string_view keyText, std::string* error);

}  // namespace ppc::scripts
