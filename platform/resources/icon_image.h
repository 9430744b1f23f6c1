// Icons as resources hold them: a group directory (RT_GROUP_ICON) that lists
// the images of one icon by size and colours, and each image (RT_ICON) a DIB
// of doubled height, the colour image above a 1-bit AND mask.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ce/types.h"
#include "resources/dib.h"

namespace ppc::resources {

struct IconGroupEntry {
    int width = 0;
    int height = 0;
    int colourCount = 0;  // 0 for 256 or more
    int bitCount = 0;
    uint32_t bytes = 0;
    WORD id = 0;  // of the RT_ICON resource
};

std::optional<std::vector<IconGroupEntry>> ParseIconGroup(std::span<const uint8_t> bytes, std::string& problem);
// The image closest to size x size; among equals, the one with most colours.
const IconGroupEntry* PickIconImage(const std::vector<IconGroupEntry>& images, int size);

struct IconPixels {
    DecodedImage image;
    std::vector<bool> transparent;
};
// Gives nothing for PNG images (not supported; `problem` says so) and for
// malformed ones.
std::optional<IconPixels> DecodeIconImage(std::span<const uint8_t> bytes, std::string& problem);
bool IsPngImage(std::span<const uint8_t> bytes);

// The pixels LoadIcon would show for the group `name`: the image picked for
// `size`, decoded. Reports what went wrong and gives nothing.
std::optional<IconPixels> LoadIconPixels(HINSTANCE instance, LPCWSTR name, int size);
// The icon the shell shows for a program: its first icon group in the order
// of a module's resource directory (names before ids, ids rising), or nothing.
std::optional<IconPixels> ProgramIconPixels(HINSTANCE instance, int size);

}  // namespace ppc::resources
