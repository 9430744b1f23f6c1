// The modules the resource tests read: their own (data/test.rc, embedded as
// the program's resources) and vesperon's.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ce/types.h"

extern "C" {
extern const unsigned char ppc_program_resources[];
extern const unsigned long ppc_program_resources_size;
extern const unsigned char vesperon_resources[];
extern const unsigned long vesperon_resources_size;
}

namespace ppc::resources::testing {

inline std::span<const uint8_t> TestResFile() {
    return {ppc_program_resources, ppc_program_resources_size};
}

inline std::span<const uint8_t> VesperonResFile() {
    return {vesperon_resources, vesperon_resources_size};
}

// The tests' module, found as the program's.
HINSTANCE TestModule();
// Vesperon's module, registered on first use.
HINSTANCE VesperonModule();

// Little-endian words and double words, to build templates in tests.
inline void PutWord(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}
inline void PutDword(std::vector<uint8_t>& bytes, uint32_t value) {
    PutWord(bytes, uint16_t(value));
    PutWord(bytes, uint16_t(value >> 16));
}
inline void PutText(std::vector<uint8_t>& bytes, std::u16string_view text) {
    for (char16_t unit : text) PutWord(bytes, unit);
    PutWord(bytes, 0);
}

}  // namespace ppc::resources::testing
