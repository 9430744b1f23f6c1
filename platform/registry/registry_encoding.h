// The registry file's bytes: written as UTF-16LE with a byte order mark, as
// the platform writes .reg files; read as that, as UTF-8 with or without a
// mark, or, for a "REGEDIT4" file that is not UTF-8, in the platform's legacy
// code page (Windows-1252), as the platform writes those.
#pragma once

#include <string>
#include <string_view>

namespace ppc::registry {

struct DecodedRegistry {
    std::u16string text;
    // Some bytes had no character and show as U+FFFD: a rewrite would lose
    // them, so the original is kept aside first.
    bool lossy = false;
};

DecodedRegistry DecodeRegistryBytes(std::string_view bytes);
std::string EncodeRegistryText(std::u16string_view text);

}  // namespace ppc::registry
