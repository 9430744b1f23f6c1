#include "registry/registry_encoding.h"

#include "kernel/device.h"

namespace ppc::registry {
namespace {

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    for (size_t index = 0; index + 1 < bytes.size(); index += 2) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        text += static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    if (bytes.size() % 2 != 0) {
        text += u'\uFFFD';  // a cut-off last unit still shows as damage
    }
    return text;
}

}  // namespace

std::u16string DecodeRegistryBytes(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        return DecodeUtf16(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return DecodeUtf16(bytes.substr(2), true);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return kernel::ToUtf16(bytes.substr(3));
    }
    // UTF-16LE without a mark: the first character is ASCII ('W' or '[').
    if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0) {
        return DecodeUtf16(bytes, false);
    }
    return kernel::ToUtf16(bytes);
}

std::string EncodeRegistryText(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace ppc::registry
