/*
 * Reads fields from a byte span at a moving offset. Reads check Has first; one that does not fit
 * clears ok_, and as Has also tests ok_, later reads give zero or empty results without moving.
 */
#include "resources/byte_reader.h"

namespace ppc::resources {

uint8_t ByteReader::Byte() {
    if (!Has(1)) {
        ok_ = false;
        return 0;
    }
    return bytes_[offset_++];
}

uint16_t ByteReader::Word() {
    if (!Has(2)) {
        ok_ = false;
        return 0;
    }
    uint16_t value = uint16_t(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    offset_ += 2;
    return value;
}

uint32_t ByteReader::Dword() {
    uint32_t low = Word();
    uint32_t high = Word();
    // When only the low half fits, the offset has moved two bytes but the result is still 0.
    return ok_ ? low | (high << 16) : 0;
}

std::span<const uint8_t> ByteReader::Bytes(size_t count) {
    if (!Has(count)) {
        ok_ = false;
        return {};
    }
    std::span<const uint8_t> part = bytes_.subspan(offset_, count);
    offset_ += count;
    return part;
}

std::u16string ByteReader::Text() {
    std::u16string text;
    while (true) {
        char16_t unit = char16_t(Word());
        // An unterminated text yields nothing, not the part read so far.
        if (!ok_) return {};
        if (unit == 0) return text;
        text.push_back(unit);
    }
}

NameOrId ByteReader::NameOrIdField() {
    NameOrId field;
    if (!Has(2)) {
        ok_ = false;
        return field;
    }
    // Looks without moving, because if the mark is absent these bytes are the text's first unit.
    if (bytes_[offset_] == 0xFF && bytes_[offset_ + 1] == 0xFF) {
        offset_ += 2;
        field.isId = true;
        field.id = Word();
        return field;
    }
    field.text = Text();
    return field;
}

void ByteReader::AlignTo(size_t alignment) {
    size_t misalignment = offset_ % alignment;
    if (misalignment != 0) offset_ += alignment - misalignment;
}

void ByteReader::Skip(size_t count) {
    if (!Has(count)) {
        ok_ = false;
        return;
    }
    offset_ += count;
}

}  // namespace ppc::resources
