#include "pimstore/item_texts.h"

#include <sqlite3.h>

#include <cstring>

namespace ppc::pimstore {

void ItemTexts::Read(sqlite3_stmt* statement, int firstColumn, int first, int last) {
    std::array<int8_t, TextFieldCount> columns;
    for (int field = 0; field < TextFieldCount; ++field) {
        columns[size_t(field)] = field >= first && field <= last ? int8_t(firstColumn + field) : NoColumn;
    }
    Read(statement, columns);
}

void ItemTexts::Read(sqlite3_stmt* statement, const std::array<int8_t, TextFieldCount>& columns) {
    // The pointers stay valid while the row is current: each column is read
    // once, in the store's own encoding (UTF-16), so nothing converts them.
    // Reading through the column's value costs one call into SQLite's API
    // per column instead of two; such a value is not guarded by the
    // connection's mutex, which the store opens without one anyway.
    std::array<const void*, TextFieldCount> sources;
    longer_.reset();
    holds_ = false;
    size_t total = 0;
    for (int field = 0; field < TextFieldCount; ++field) {
        starts_[size_t(field)] = uint32_t(total);
        sources[size_t(field)] = nullptr;
        const int column = columns[size_t(field)];
        if (column == NoColumn) {
            continue;
        }
        sqlite3_value* value = sqlite3_column_value(statement, column);
        sources[size_t(field)] = sqlite3_value_text16(value);
        if (sources[size_t(field)] != nullptr) {
            total += size_t(sqlite3_value_bytes16(value)) / sizeof(char16_t);
        }
    }
    starts_[TextFieldCount] = uint32_t(total);
    if (total == 0) {
        return;
    }
    char16_t* characters = kept_.data();
    if (total > KeptUnits) {
        longer_ = std::make_unique_for_overwrite<char16_t[]>(total);
        characters = longer_.get();
    }
    holds_ = true;
    for (int field = 0; field < TextFieldCount; ++field) {
        const uint32_t start = starts_[size_t(field)];
        const uint32_t length = starts_[size_t(field) + 1] - start;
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
