// Key names as the device scripts write them: the virtual key, what it types, its modifiers.
#include "scripts/key_name.h"

#include <array>
#include <cctype>

#include "ce/user_styles.h"

namespace ppc::scripts {
namespace {

struct NamedKey {
    std::string_view name;
    int virtualKey;
};

constexpr std::array NamedKeys{
    NamedKey{"return", VK_RETURN}, NamedKey{"enter", VK_RETURN},   NamedKey{"escape", VK_ESCAPE},
    NamedKey{"esc", VK_ESCAPE},    NamedKey{"tab", VK_TAB},        NamedKey{"back", VK_BACK},
    NamedKey{"backspace", VK_BACK}, NamedKey{"left", VK_LEFT},     NamedKey{"right", VK_RIGHT},
    NamedKey{"up", VK_UP},         NamedKey{"down", VK_DOWN},      NamedKey{"home", VK_HOME},
    NamedKey{"end", VK_END},       NamedKey{"delete", VK_DELETE},  NamedKey{"space", VK_SPACE},
    NamedKey{"pageup", VK_PRIOR},  NamedKey{"pagedown", VK_NEXT},
    // The device's soft keys, under the left and right of the menu bar.
    NamedKey{"f1", VK_F1},         NamedKey{"f2", VK_F2},
};

// What shift with a digit types on the US keyboard the device's scripts assume.
constexpr std::string_view ShiftedDigits = ")!@#$%^&*(";

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool TakePrefix(std::string& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.erase(0, prefix.size());
    return true;
}

}  // namespace

std::optional<KeyPress> ParseKeyName(std::string_view keyText, std::string* error) {
    KeyPress press;
    std::string name = Lower(keyText);
    for (;;) {
        bool* modifier = nullptr;
        if (TakePrefix(name, "ctrl+")) modifier = &press.control;
        else if (TakePrefix(name, "shift+")) modifier = &press.shift;
        else break;
        if (*modifier) {
            *error = "key \"" + std::string(keyText) + "\" repeats a modifier";
            return std::nullopt;
        }
        *modifier = true;
    }

    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        const char upper = char(std::toupper(static_cast<unsigned char>(name[0])));
        press.virtualKey = upper;
        press.character = press.shift ? char16_t(upper) : char16_t(name[0]);
    } else if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
        press.virtualKey = name[0];
        press.character = press.shift ? char16_t(ShiftedDigits[name[0] - '0']) : char16_t(name[0]);
    } else {
        for (const NamedKey& key : NamedKeys) {
            if (key.name == name) press.virtualKey = key.virtualKey;
        }
        if (press.virtualKey == 0) {
            *error = "unknown key \"" + std::string(keyText) + "\"";
            return std::nullopt;
        }
        if (press.virtualKey == VK_SPACE) press.character = u' ';
    }
    // A control combination is a shortcut: the keyboard types nothing with it.
    if (press.control) press.character = 0;
    return press;
}

}  // namespace ppc::scripts
