// Replacing a file so that a crash at any moment leaves either the old or
// the new content, never a mixture or nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ppc::registry {

// Writes a temporary file beside `file`, flushes it to disk, renames it over
// `file` and flushes the folder. Returns an empty string, or why it failed.
std::string ReplaceFile(const std::filesystem::path& file, std::string_view bytes);

// The whole content of a file; nothing if it does not exist. Returns an
// empty string or why it failed.
std::string ReadWholeFile(const std::filesystem::path& file, std::string& bytes);

}  // namespace ppc::registry
