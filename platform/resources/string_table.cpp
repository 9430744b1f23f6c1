// LoadString. Strings come in blocks of sixteen: string `id` is number
// id % 16 of block id / 16 + 1, each a count of UTF-16 units and the units,
// without a terminator.
#include <algorithm>
#include <cstring>
#include <string>

#include "ce/kernel.h"
#include "ce/resources.h"
#include "kernel/diagnostics.h"
#include "resources/byte_reader.h"
#include "resources/module.h"
#include "resources/module_registry.h"

namespace ppc::resources {

std::optional<std::u16string_view> StringInBlock(std::span<const uint8_t> block, UINT index, bool& truncated) {
    truncated = false;
    ByteReader reader(block);
    for (UINT entry = 0; entry < 16; ++entry) {
        WORD length = reader.Word();
        std::span<const uint8_t> units = reader.Bytes(size_t(length) * 2);
        if (!reader.ok()) {
            truncated = true;
            return std::nullopt;
        }
        if (entry == index % 16) {
            if (length == 0) return std::nullopt;
            // Resource data starts DWORD-aligned and counts are whole units,
            // so the text is aligned for char16_t.
            return std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), length);
        }
    }
    return std::nullopt;
}

std::optional<std::u16string_view> StringResource(HINSTANCE instance, UINT id) {
    if (id > 0xFFFF) return std::nullopt;
    std::optional<std::span<const uint8_t>> block = Find(instance, RT_STRING, MAKEINTRESOURCE(id / 16 + 1));
    if (!block) return std::nullopt;
    bool truncated = false;
    const auto text = StringInBlock(*block, id % 16, truncated);
    if (truncated) kernel::Warn("string table block " + std::to_string(id / 16 + 1) + " is truncated");
    return text;
}

}  // namespace ppc::resources

int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
    if (size < 0 || (buffer == nullptr && size != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (buffer == nullptr) {
        // The handheld's form returns the text's address as the int result,
        // which does not fit an int on this host.
        ppc::kernel::NotImplemented("LoadString", "instance, " + std::to_string(id) + ", NULL, 0");
        return 0;
    }
    if (ppc::resources::ModuleFor(instance) == nullptr) {
        if (size > 0) buffer[0] = 0;
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::optional<std::u16string_view> text = ppc::resources::StringResource(instance, id);
    if (!text) {
        if (size > 0) buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (size == 0) {
        // *buffer receives a read-only pointer to the text itself.
        const WCHAR* start = text->data();
        std::memcpy(buffer, &start, sizeof start);
        return int(text->size());
    }
    size_t count = std::min(text->size(), size_t(size) - 1);
    std::memcpy(buffer, text->data(), count * sizeof(WCHAR));
    buffer[count] = 0;
    return int(count);
}
