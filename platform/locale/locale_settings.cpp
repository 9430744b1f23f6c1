#include "locale/locale_settings.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ce/registry.h"
#include "registry/registry_file.h"

namespace ppc::locale {
namespace {

std::optional<std::u16string> Picture(const registry::RegistryTree& tree, const char16_t* valueName) {
    const registry::RegistryKey* key = tree.Find(u"HKEY_CURRENT_USER\\Control Panel\\International");
    const registry::RegistryValue* value = key != nullptr ? key->FindValue(valueName) : nullptr;
    if (value == nullptr || value->type != REG_SZ || value->data.size() < sizeof(char16_t)) {
        return std::nullopt;
    }
    std::u16string text(value->data.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * sizeof(char16_t));
    text.resize(std::min(text.find(u'\0'), text.size()));
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

bool IsKnownLocale(LCID locale) {
    return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == kUnitedStatesEnglish;
}

std::optional<std::u16string> UserPicture(const char16_t* valueName) {
    // One read of the registry instead of one to open the key and one for each
    // query: a list that formats a date per entry asks this thousands of times.
    const std::shared_ptr<const registry::RegistryTree> tree = registry::ReadRegistry();
    // The same registry content as the last time gives the same answer. The
    // tree is held, so no write changes it in place meanwhile.
    struct Answer {
        std::shared_ptr<const registry::RegistryTree> tree;
        std::u16string valueName;
        std::optional<std::u16string> picture;
    };
    thread_local Answer last;
    if (last.tree == tree && last.valueName == valueName) return last.picture;
    last = Answer{tree, valueName, Picture(*tree, valueName)};
    return last.picture;
}

int CopyFormatted(const std::u16string& text, LPWSTR buffer, int size) {
    const auto needed = static_cast<int>(text.size() + 1);
    if (size == 0) {
        return needed;
    }
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return needed;
}

}  // namespace ppc::locale
