// The registry file's text: the .reg export format ("Windows Registry Editor
// Version 5.00", [key] sections, "name"=value lines).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_tree.h"

namespace ppc::registry {

struct UnreadableLine {
    int number;  // from 1
    std::string reason;
};

struct ParsedRegistry {
    RegistryTree tree;
    // Skipped lines: the rest of the file is still read.
    std::vector<UnreadableLine> unreadable;
};

ParsedRegistry ParseRegistryText(std::u16string_view text);
// Lines end with CR LF, as the platform writes them.
std::u16string FormatRegistryText(const RegistryTree& tree);
// The same, appended to `out`.
void AppendRegistryText(std::u16string& out, const RegistryTree& tree);

}  // namespace ppc::registry
