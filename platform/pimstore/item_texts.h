// An item's texts as read from its row, kept in one block. A walk reads
// thousands of rows and its callers ask for a few texts of each, so one
// allocation per item (instead of one string per text) keeps reading a row
// cheap; the getters copy out of the block.
#pragma once


#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "pimstore/item_record.h"

struct sqlite3_stmt;

namespace ppc::pimstore {

class ItemTexts {
public:
    ItemTexts() = default;
    // The texts of fields first..last (TextField values) of the statement's
    // current row, field f being in column firstColumn + f.
    static ItemTexts OfRow(sqlite3_stmt* statement, int firstColumn, int first, int last);

    // False once moved into a record, or when the row held no text at all.
    bool Holds() const { return characters_ != nullptr; }
    std::u16string_view Text(TextField field) const;
    // Copies every text into `record` and lets the block go.
    void MoveInto(ItemRecord& record);

private:
    // Field f spans [starts_[f], starts_[f + 1]) of characters_.
    std::array<uint32_t, TextFieldCount + 1> starts_{};
    std::unique_ptr<char16_t[]> characters_;
};

}  // namespace ppc::pimstore
