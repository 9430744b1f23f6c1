#include "pimstore/item_texts.h"

#include <sqlite3.h>

#include <cstring>

namespace ppc::pimstore {

void ItemTexts::Read(sqlite3_stmt* statement, int firstColumn, int first, int last) {
    std::array<FieldColumn, TextFieldCount> fields;
    size_t count = 0;
    for (int field = first; field <= last; ++field) {
        fields[count++] = {int8_t(field), int8_t(firstColumn + field)};
    }
    Read(statement, std::span(fields.data(), count));
}

void ItemTexts::Read(sqlite3_stmt* statement, std::span<const FieldColumn> fields) {
    // The pointers stay valid while the row is current: each column is read
    // once, in the store's own encoding (UTF-16), so nothing converts them.
    // Reading through the column's value costs one call into SQLite's API
    // per column instead of two; such a value is not guarded by the
    // connection's mutex, which the store opens without one anyway.
    std::array<const void*, TextFieldCount> sources;
    std::array<uint32_t, TextFieldCount> lengths;
    longer_.reset();
    holds_ = false;
    // Each field's length (none for those not read), then the starts as
    // their running sum: a loop of known count rather than one per field.
    std::array<uint32_t, TextFieldCount> fieldLengths{};
    for (size_t index = 0; index < fields.size(); ++index) {
        sqlite3_value* value = sqlite3_column_value(statement, fields[index].column);
        sources[index] = sqlite3_value_text16(value);
        lengths[index] = sources[index] != nullptr ? uint32_t(sqlite3_value_bytes16(value)) / sizeof(char16_t) : 0;
        fieldLengths[size_t(fields[index].field)] = lengths[index];
    }
    uint32_t total = 0;
    for (size_t field = 0; field < TextFieldCount; ++field) {
        starts_[field] = total;
        total += fieldLengths[field];
    }
    starts_[TextFieldCount] = total;
    if (total == 0) {
        return;
    }
    char16_t* characters = kept_.data();
    if (total > KeptUnits) {
        longer_ = std::make_unique_for_overwrite<char16_t[]>(total);
        characters = longer_.get();
    }
    holds_ = true;
    for (size_t index = 0; index < fields.size(); ++index) {
        if (lengths[index] != 0) {
            std::memcpy(characters + starts_[size_t(fields[index].field)], sources[index],
                        lengths[index] * sizeof(char16_t));
        }
    }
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
