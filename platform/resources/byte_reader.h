// Reads the little-endian fields of compiled resources out of a span of bytes
// without ever stepping past it. A read that would leave the span fails, and
// the reader stays failed: parsers read a whole structure, then check ok().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "resources/module.h"

namespace ppc::resources {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes, size_t offset = 0) : bytes_(bytes), offset_(offset) {}

    bool ok() const { return ok_; }
    size_t offset() const { return offset_; }
    size_t remaining() const { return offset_ <= bytes_.size() ? bytes_.size() - offset_ : 0; }

    uint8_t Byte();
    uint16_t Word();
    uint32_t Dword();
    // The next `count` bytes (empty and failed when fewer remain).
    std::span<const uint8_t> Bytes(size_t count);
    // A zero-terminated UTF-16 text; the terminator is read but not kept.
    std::u16string Text();
    // 0xFFFF then an ordinal, or a zero-terminated text (empty when the first
    // unit is 0).
    NameOrId NameOrIdField();
    // Moves to the next multiple of `alignment` from the start of the span.
    // Moving past the end is not yet a failure: only a later read is.
    void AlignTo(size_t alignment);
    void Skip(size_t count);
    void Fail() { ok_ = false; }

private:
    bool Has(size_t count) const { return ok_ && offset_ <= bytes_.size() && bytes_.size() - offset_ >= count; }

    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace ppc::resources
