// Character sets of vCard and iCalendar files: UTF-8 checked, UTF-16 files
// and the legacy sets older phones write (ISO-8859-1, Windows-1252) turned
// into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ppc::pim {

// The offset of the first byte that is not part of valid UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included), or nothing.
std::optional<size_t> InvalidUtf8At(std::string_view text);

// UTF-16 (without its byte order mark) as UTF-8; nothing when it does not
// decode (a unit cut off, a surrogate without its pair).
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// A whole file's bytes as UTF-8 text: a UTF-8 byte order mark is dropped, a
// UTF-16 one (either order) converts the rest. Nothing for UTF-16 that does
// not decode.
std::optional<std::string> TextOfFileBytes(std::string_view bytes);
// The same without a copy of UTF-8: a view into `bytes`, or into `converted`
// when the file was UTF-16.
std::optional<std::string_view> TextOfFileBytes(std::string_view bytes, std::string& converted);

// Bytes in the named character set (as a CHARSET parameter names it,
// without regard to case) as UTF-8; nothing when the set is not one we know
// or the bytes are not valid in it.
std::optional<std::string> ToUtf8(std::string_view bytes, std::string_view charset);

std::string UpperAscii(std::string_view text);
bool EqualsIgnoringCase(std::string_view left, std::string_view right);

}  // namespace ppc::pim
