/*
 * Turns the registry file's bytes into UTF-16 text and back. Decoding tries the byte order marks
 * first, then the look of unmarked UTF-16LE, then valid UTF-8, and only then the legacy code page;
 * what fits none is decoded as UTF-8 and flagged lossy. Encoding writes the mark that the first of
 * these tests recognises.
 */
#include "registry/registry_encoding.h"

#include "kernel/unicode_text.h"

namespace ppc::registry {
namespace {

DecodedRegistry DecodeUtf16(std::string_view bytes, bool bigEndian) {
    DecodedRegistry decoded;
    std::u16string& text = decoded.text;
    text.reserve(bytes.size() / 2 + 1);
    // Stops before an odd last byte: 5 bytes give two units here and U+FFFD below.
    for (size_t index = 0; index + 1 < bytes.size(); index += 2) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        // The bytes 57 00 in little-endian order give 0x0057, 'W'.
        text += static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    if (bytes.size() % 2 != 0) {
        text += u'\uFFFD';  // a cut-off last unit still shows as damage
        decoded.lossy = true;
    }
    return decoded;
}

// Whether the text's first line is the old export header.
bool SaysRegedit4(std::string_view bytes) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line == "REGEDIT4";
}

}  // namespace

DecodedRegistry DecodeRegistryBytes(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        return DecodeUtf16(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return DecodeUtf16(bytes.substr(2), true);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        return {kernel::ToUtf16(bytes), !kernel::IsValidUtf8(bytes)};
    }
    // UTF-16LE without a mark: the first character is ASCII ('W' or '[').
    if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0) {
        return DecodeUtf16(bytes, false);
    }
    if (kernel::IsValidUtf8(bytes)) {
        return {kernel::ToUtf16(bytes), false};
    }
    if (SaysRegedit4(bytes)) {
        return {kernel::FromWindows1252(bytes), false};
    }
    return {kernel::ToUtf16(bytes), true};
}

std::string EncodeRegistryText(std::u16string_view text) {
    // Two bytes for the mark and two per unit: 3 units make 8 bytes.
    std::string bytes(2 + text.size() * 2, '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    char* out = bytes.data() + 2;
    for (const char16_t unit : text) {
        *out++ = static_cast<char>(unit & 0xFF);
        *out++ = static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace ppc::registry
