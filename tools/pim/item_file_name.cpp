// The name an item's file takes in a folder of one file per item.
#include "item_file_name.h"

namespace ppc::pim {

std::optional<std::string> FileStemOfUid(std::string_view uid) {
    std::string name;
    for (char character : uid) {
        const bool plain = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                           (character >= '0' && character <= '9') || character == '.' || character == '_' ||
                           character == '@' || character == '-';
        name += plain ? character : '_';
    }
    if (name.empty() || name.size() > 120 || name.front() == '.') return std::nullopt;
    return name;
}

}  // namespace ppc::pim
