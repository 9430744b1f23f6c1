// Dialog templates, standard (DLGTEMPLATE) and extended (DLGTEMPLATEEX,
// which starts with version 1 and the signature 0xFFFF). Both are a header
// (styles, item count, rectangle), the menu, class and title, the font when
// the style has DS_SETFONT, then the items, each DWORD-aligned from the
// template's start.
#include <limits>

#include "kernel/diagnostics.h"
#include "resources/byte_reader.h"
#include "resources/module.h"
#include "resources/module_registry.h"

namespace ppc::resources {
namespace {

constexpr DWORD kSetFont = 0x40;  // DS_SETFONT
constexpr WORD kExtendedSignature = 0xFFFF;

void ReadRectangle(ByteReader& reader, short& x, short& y, short& cx, short& cy) {
    x = short(reader.Word());
    y = short(reader.Word());
    cx = short(reader.Word());
    cy = short(reader.Word());
}

// The standard form counts the size word in its first word; the extended
// form counts only the bytes that follow.
void ReadCreationData(ByteReader& reader, bool extended, DialogItem& item) {
    WORD count = reader.Word();
    if (!extended && count != 0) {
        if (count < 2) {
            reader.Fail();
            return;
        }
        count -= 2;
    }
    std::span<const uint8_t> data = reader.Bytes(count);
    item.creationData.assign(data.begin(), data.end());
}

DialogItem ReadItem(ByteReader& reader, bool extended) {
    DialogItem item;
    reader.AlignTo(4);
    if (extended) {
        reader.Dword();  // help id
        item.exStyle = reader.Dword();
        item.style = reader.Dword();
        ReadRectangle(reader, item.x, item.y, item.cx, item.cy);
        item.id = reader.Dword();
    } else {
        item.style = reader.Dword();
        item.exStyle = reader.Dword();
        ReadRectangle(reader, item.x, item.y, item.cx, item.cy);
        item.id = reader.Word();
    }
    item.windowClass = reader.NameOrIdField();
    item.title = reader.NameOrIdField();
    ReadCreationData(reader, extended, item);
    return item;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    DialogTemplate dialog;
    WORD count = 0;
    ByteReader probe(bytes);
    WORD version = probe.Word();
    WORD signature = probe.Word();
    dialog.extended = probe.ok() && version == 1 && signature == kExtendedSignature;
    if (dialog.extended) {
        reader.Skip(4);
        reader.Dword();  // help id
        dialog.exStyle = reader.Dword();
        dialog.style = reader.Dword();
    } else {
        dialog.style = reader.Dword();
        dialog.exStyle = reader.Dword();
    }
    count = reader.Word();
    ReadRectangle(reader, dialog.x, dialog.y, dialog.cx, dialog.cy);
    dialog.menu = reader.NameOrIdField();
    dialog.windowClass = reader.NameOrIdField();
    dialog.title = reader.Text();
    if (dialog.style & kSetFont) {
        dialog.pointSize = reader.Word();
        if (dialog.extended) {
            dialog.weight = reader.Word();
            dialog.italic = reader.Byte();
            dialog.charset = reader.Byte();
        }
        dialog.face = reader.Text();
    }
    if (!reader.ok()) {
        kernel::Warn("dialog template header is truncated");
        return std::nullopt;
    }
    for (WORD i = 0; i < count; ++i) {
        dialog.items.push_back(ReadItem(reader, dialog.extended));
        if (!reader.ok()) {
            kernel::Warn("dialog template item " + std::to_string(i) + " of " + std::to_string(count) +
                         " is truncated or malformed");
            return std::nullopt;
        }
    }
    return dialog;
}

std::optional<DialogTemplate> ParseDialogTemplate(const void* dialogTemplate) {
    if (dialogTemplate == nullptr) return std::nullopt;
    if (std::optional<std::span<const uint8_t>> resource = ResourceBytesFrom(dialogTemplate)) {
        return ParseDialogTemplate(*resource);
    }
    // A template the caller built in memory: nothing tells its size, so the
    // parse reads only as far as the template's own fields lead it.
    auto address = reinterpret_cast<uintptr_t>(dialogTemplate);
    size_t unbounded = std::numeric_limits<uintptr_t>::max() - address;
    return ParseDialogTemplate(std::span<const uint8_t>(static_cast<const uint8_t*>(dialogTemplate), unbounded));
}

}  // namespace ppc::resources
