// The registry file's bytes: written as UTF-16LE with a byte order mark, as
// the platform writes .reg files; read as that, or UTF-8 with or without BOM.
#pragma once

#include <string>
#include <string_view>

namespace ppc::registry {

std::u16string DecodeRegistryBytes(std::string_view bytes);
std::string EncodeRegistryText(std::u16string_view text);

}  // namespace ppc::registry
