// An item's texts as read from its row, kept in one block. A walk reads
// thousands of rows and its callers ask for a few texts of each, so one
// block per item (instead of one string per text), within the item itself
// when the texts are as short as most are, keeps reading a row cheap; the
// getters copy out of the block.
#pragma once


#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "pimstore/item_record.h"

struct sqlite3_stmt;

namespace ppc::pimstore {

class ItemTexts {
public:
    ItemTexts() = default;
    // Reads the texts of fields first..last (TextField values) of the
    // statement's current row, field f being in column firstColumn + f, in
    // place of what this held.
    void Read(sqlite3_stmt* statement, int firstColumn, int first, int last);
    // The same for the fields `fields` names (in ascending order of field),
    // each from its column; the others are empty: a walk selects only the
    // texts it was asked for.
    struct FieldColumn {
        int8_t field;
        int8_t column;
    };
    void Read(sqlite3_stmt* statement, std::span<const FieldColumn> fields);

    // False once moved into a record, or when the row held no text at all.
    bool Holds() const { return holds_; }
    // Inline: an object model getter asks for one for every property read.
    std::u16string_view Text(TextField field) const {
        const uint32_t start = starts_[size_t(field)];
        const uint32_t end = starts_[size_t(field) + 1];
        if (start == end) {
            return {};
        }
        return {Characters() + start, end - start};
    }
    // Copies every text into `record` and lets the block go.
    void MoveInto(ItemRecord& record);

private:
    // Most items' texts together are shorter than this (a sample contact's
    // are some 80 characters).
    static constexpr size_t KeptUnits = 128;
    const char16_t* Characters() const { return longer_ ? longer_.get() : kept_.data(); }

    // Field f spans [starts_[f], starts_[f + 1]) of the characters.
    std::array<uint32_t, TextFieldCount + 1> starts_{};
    bool holds_ = false;
    // The characters: in longer_ when there are more than kept_ holds.
    std::unique_ptr<char16_t[]> longer_;
    std::array<char16_t, KeptUnits> kept_;
};

}  // namespace ppc::pimstore
