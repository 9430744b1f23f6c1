// libFuzzer target: compiled resources (.res) as a module's resources arrive,
// and every kind the loader reads out of them: string table blocks, dialog
// templates, menus, the shell's menu bars, accelerator tables, bitmaps, icon
// groups and their images. The input is read both as a whole .res file and,
// so that the fuzzer reaches each reader without a file around it, as the
// data of one resource of each kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "ce/resources.h"
#include "resources/dib.h"
#include "resources/icon_image.h"
#include "resources/module.h"
#include "resources/res_file.h"

namespace {

using namespace ppc::resources;

WORD TypeNumber(LPCWSTR type) { return WORD(reinterpret_cast<uintptr_t>(type)); }

// Reads every unit of the text, so that a text outside its data shows.
void Touch(std::u16string_view text) {
    volatile char16_t sum = 0;
    for (const char16_t unit : text) sum = char16_t(sum + unit);
}

void ReadStringBlock(std::span<const uint8_t> data) {
    for (UINT index = 0; index < 16; ++index) {
        bool truncated = false;
        if (const auto text = StringInBlock(data, index, truncated)) Touch(*text);
    }
}

void ReadImage(const DecodedImage& image) {
    if (image.pixels.size() != size_t(image.width) * size_t(image.height)) std::abort();
    if (!image.alpha.empty() && image.alpha.size() != image.pixels.size()) std::abort();
}

void ReadIconImage(std::span<const uint8_t> data) {
    std::string problem;
    if (const auto icon = DecodeIconImage(data, problem)) {
        ReadImage(icon->image);
        if (icon->transparent.size() != icon->image.pixels.size()) std::abort();
    }
}

const ResourceEntry* FindIcon(const ResFile& file, WORD id) {
    for (const ResourceEntry& entry : file.entries) {
        if (entry.type.isId && entry.type.id == TypeNumber(RT_ICON) && entry.name.isId && entry.name.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

void ReadIconGroup(std::span<const uint8_t> data, const ResFile* file) {
    std::string problem;
    const auto images = ParseIconGroup(data, problem);
    if (!images) return;
    for (const int size : {16, 32}) {
        const IconGroupEntry* chosen = PickIconImage(*images, size);
        if (chosen == nullptr) {
            if (!images->empty()) std::abort();
            continue;
        }
        if (file != nullptr) {
            if (const ResourceEntry* image = FindIcon(*file, chosen->id)) ReadIconImage(image->data);
        }
    }
}

void ReadMenu(const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        Touch(item.text);
        ReadMenu(item.popup);
    }
}

void ReadResource(WORD type, std::span<const uint8_t> data, const ResFile* file) {
    std::string problem;
    if (type == TypeNumber(RT_STRING)) {
        ReadStringBlock(data);
    } else if (type == TypeNumber(RT_DIALOG)) {
        if (const auto dialog = ParseDialogTemplate(data)) {
            Touch(dialog->title);
            for (const DialogItem& item : dialog->items) Touch(item.title.text);
        }
    } else if (type == TypeNumber(RT_MENU)) {
        if (const auto menu = ParseMenu(data)) ReadMenu(*menu);
    } else if (type == TypeNumber(RT_RCDATA)) {
        ParseMenuBar(data);
    } else if (type == TypeNumber(RT_ACCELERATOR)) {
        ParseAccelerators(data);
    } else if (type == TypeNumber(RT_BITMAP)) {
        if (const auto image = DecodeDib(data, problem)) ReadImage(*image);
    } else if (type == TypeNumber(RT_GROUP_ICON)) {
        ReadIconGroup(data, file);
    } else if (type == TypeNumber(RT_ICON)) {
        ReadIconImage(data);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const ResFile file = ParseResFile(bytes);
    for (const ResourceEntry& entry : file.entries) {
        if (entry.data.data() < bytes.data() || entry.data.data() + entry.data.size() > bytes.data() + bytes.size()) {
            std::abort();
        }
        Touch(entry.type.text);
        Touch(entry.name.text);
        if (entry.type.isId) ReadResource(entry.type.id, entry.data, &file);
    }
    for (const LPCWSTR type : {RT_STRING, RT_DIALOG, RT_MENU, RT_RCDATA, RT_ACCELERATOR, RT_BITMAP, RT_GROUP_ICON, RT_ICON}) {
        ReadResource(TypeNumber(type), bytes, nullptr);
    }
    return 0;
}
