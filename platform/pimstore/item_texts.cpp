#include "pimstore/item_texts.h"

#include <sqlite3.h>

#include <cstring>

namespace ppc::pimstore {

void ItemTexts::Read(sqlite3_stmt* statement, int firstColumn, int first, int last) {
    // The pointers stay valid while the row is current: each column is read
    // once, in the store's own encoding (UTF-16), so nothing converts them.
    // Reading through the column's value costs one call into SQLite's API
    // per column instead of two; such a value is not guarded by the
    // connection's mutex, which the store opens without one anyway.
    std::array<const void*, TextFieldCount> sources;
    ItemTexts& texts = *this;
    texts.longer_.reset();
    texts.holds_ = false;
    for (int field = 0; field < first; ++field) {
        texts.starts_[size_t(field)] = 0;  // fields before `first` start (and end) at 0
    }
    size_t total = 0;
    for (int field = first; field <= last; ++field) {
        texts.starts_[size_t(field)] = uint32_t(total);
        sqlite3_value* value = sqlite3_column_value(statement, firstColumn + field);
        sources[size_t(field)] = sqlite3_value_text16(value);
        if (sources[size_t(field)] != nullptr) {
            total += size_t(sqlite3_value_bytes16(value)) / sizeof(char16_t);
        }
    }
    for (int field = last + 1; field <= TextFieldCount; ++field) {
        texts.starts_[size_t(field)] = uint32_t(total);
    }
    if (total == 0) {
        return;
    }
    char16_t* characters = texts.kept_.data();
    if (total > KeptUnits) {
        texts.longer_ = std::make_unique_for_overwrite<char16_t[]>(total);
        characters = texts.longer_.get();
    }
    texts.holds_ = true;
    for (int field = first; field <= last; ++field) {
        const uint32_t start = texts.starts_[size_t(field)];
        const uint32_t length = texts.starts_[size_t(field) + 1] - start;
        if (length != 0) {
            std::memcpy(characters + start, sources[size_t(field)], length * sizeof(char16_t));
        }
    }
}

std::u16string_view ItemTexts::Text(TextField field) const {
    const uint32_t start = starts_[size_t(field)];
    const uint32_t end = starts_[size_t(field) + 1];
    if (start == end) {
        return {};
    }
    return {Characters() + start, end - start};
}

void ItemTexts::MoveInto(ItemRecord& record) {
    for (int field = 0; field < TextFieldCount; ++field) {
        record.texts[size_t(field)] = Text(TextField(field));
    }
    longer_.reset();
    holds_ = false;
    starts_.fill(0);
}

}  // namespace ppc::pimstore
