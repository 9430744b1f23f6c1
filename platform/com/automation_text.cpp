// BSTRs: a 32-bit byte count, the characters and a terminator, allocated as
// one block; the BSTR points at the characters.
#include <cstdlib>

#include <objbase.h>

namespace {

constexpr UINT MaximumLength = 0x3FFFFFF0;  // keeps the byte count within 32 bits

}  // namespace

// A null text yields zeroed characters for the caller to fill. A given text is copied by count, so
// zeros inside it survive.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > MaximumLength) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(OLECHAR)));
    if (block == nullptr) {
        return nullptr;
    }
    // The stored count leaves out the terminator: three two-byte characters store 6, while the
    // block takes 4 + 8 = 12 bytes.
    const uint32_t bytes = length * sizeof(OLECHAR);
    std::memcpy(block, &bytes, sizeof bytes);
    auto* characters = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
    if (text != nullptr) {
        std::memcpy(characters, text, size_t(length) * sizeof(OLECHAR));
    } else {
        std::memset(characters, 0, size_t(length) * sizeof(OLECHAR));
    }
    characters[length] = 0;
    return characters;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) {
        return nullptr;
    }
    UINT length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        // The allocation began at the byte count, four bytes before the characters, and free needs
        // that address.
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
    }
}

UINT SysStringLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), sizeof bytes);
    // The length comes from the stored count, not from a search for the terminator.
    return bytes / sizeof(OLECHAR);
}
