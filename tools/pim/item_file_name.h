// The name an item's file takes in a folder of one file per item: its UID's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ppc::pim {

// A UID (UTF-8) as a file name: letters, digits and . _ @ - kept, others
// "_"; nothing when that cannot name a file of its own (empty, longer than
// 120 bytes, or hidden by a leading dot), so that the caller names it so.
std::optional<std::string> FileStemOfUid(std::string_view uid);

}  // namespace ppc::pim
