// BSTRs: a 32-bit byte count, the characters and a terminator, allocated as
// one block; the BSTR points at the characters.
#include <cstdlib>

#include <objbase.h>

namespace {

constexpr UINT MaximumLength = 0x3FFFFFF0;  // keeps the byte count within 32 bits

// Short texts come in blocks of a few sizes, and the blocks freed on a thread
// are kept there for its next texts: an object model answers each property
// with a new text that its caller frees at once, so the allocator under them
// would otherwise be called twice for every property read.
constexpr size_t ClassUnits = 16;   // characters (terminator included) a class adds
constexpr size_t ClassCount = 16;   // texts of up to 255 characters are kept
constexpr unsigned KeptPerClass = 32;

// Which class a text of `length` characters is kept in, its block holding
// (class + 1) * ClassUnits characters; ClassCount for one too long to keep.
size_t ClassOf(size_t length) { return length / ClassUnits; }

size_t BlockBytes(size_t characters) { return sizeof(uint32_t) + characters * sizeof(OLECHAR); }

// A kept block's first bytes link it to the next of its class.
struct KeptBlock {
    KeptBlock* next;
};

// Trivially destructible, so that a text freed while the thread's objects
// are being destroyed still finds it.
struct KeptBlocks {
    KeptBlock* first[ClassCount];
    unsigned count[ClassCount];
    bool closed;  // the thread is ending: blocks go back to the allocator
};

thread_local KeptBlocks kept{};

// Gives the thread's kept blocks back when it ends.
struct KeptBlocksRelease {
    ~KeptBlocksRelease() {
        kept.closed = true;
        for (size_t sizeClass = 0; sizeClass < ClassCount; ++sizeClass) {
            while (KeptBlock* block = kept.first[sizeClass]) {
                kept.first[sizeClass] = block->next;
                std::free(block);
            }
            kept.count[sizeClass] = 0;
        }
    }
};

thread_local KeptBlocksRelease release;

unsigned char* NewBlock(size_t length) {
    const size_t sizeClass = ClassOf(length);
    if (sizeClass >= ClassCount) {
        return static_cast<unsigned char*>(std::malloc(BlockBytes(length + 1)));
    }
    if (KeptBlock* block = kept.first[sizeClass]) {
        kept.first[sizeClass] = block->next;
        --kept.count[sizeClass];
        return reinterpret_cast<unsigned char*>(block);
    }
    return static_cast<unsigned char*>(std::malloc(BlockBytes((sizeClass + 1) * ClassUnits)));
}

void FreeBlock(unsigned char* block, size_t length) {
    const size_t sizeClass = ClassOf(length);
    if (sizeClass >= ClassCount || kept.closed || kept.count[sizeClass] >= KeptPerClass) {
        std::free(block);
        return;
    }
    // Naming the release object makes the thread destroy it when it ends,
    // and so give back what it keeps.
    (void)&release;
    auto* keptBlock = reinterpret_cast<KeptBlock*>(block);
    keptBlock->next = kept.first[sizeClass];
    kept.first[sizeClass] = keptBlock;
    ++kept.count[sizeClass];
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > MaximumLength) {
        return nullptr;
    }
    unsigned char* block = NewBlock(length);
    if (block == nullptr) {
        return nullptr;
    }
    const uint32_t bytes = length * sizeof(OLECHAR);
    std::memcpy(block, &bytes, sizeof bytes);
    auto* characters = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
    // An empty text (most of an item's properties) calls neither.
    if (length == 0) {
    } else if (text != nullptr) {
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
        FreeBlock(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), SysStringLen(text));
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
