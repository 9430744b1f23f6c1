// Texts between the device's UTF-16 and the host's UTF-8 and code page.
#pragma once

#include <string>
#include <string_view>

namespace ppc::kernel {

// UTF-16 <-> UTF-8 for host-side texts (file names, trace, diagnostics).
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);
// Whether ToUtf16 would take every byte as it stands (no U+FFFD for damage).
bool IsValidUtf8(std::string_view text);
// The platform's legacy ("ANSI") code page, Windows-1252: every byte has a
// character, so nothing is lost.
std::u16string FromWindows1252(std::string_view text);

}  // namespace ppc::kernel
