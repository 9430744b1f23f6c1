// What a device library carries for the device: its export table and its
// compiled resources, behind one symbol that the loader looks up through the
// library's own handle. ppc_add_device_library() generates the table from the
// library's module-definition (.def) file; nothing else writes one.
#pragma once

#include <cstdint>

namespace ppc::libraries {

struct LibraryExport {
    const char* name;       // null for an export by ordinal only (NONAME)
    uint32_t ordinal;
    void (*address)();
};

struct LibraryTable {
    uint32_t magic;         // kLibraryMagic
    uint32_t version;       // kLibraryVersion
    const LibraryExport* exports;
    uint32_t exportCount;
    const unsigned char* resources;          // a .res file, or null
    const unsigned long* resourceSize;
};

inline constexpr uint32_t kLibraryMagic = 0x4C435050;  // "PPCL"
inline constexpr uint32_t kLibraryVersion = 1;
// The symbol that holds the table.
inline constexpr const char* kLibraryTableSymbol = "ppc_device_library";

}  // namespace ppc::libraries
