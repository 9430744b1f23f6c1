// The Start menu's entries, read from the shortcuts the device's programs
// were installed with, and its picture below the navigation bar.
#include "programs/shell/start_menu.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "programs/shell/shell_drawing.h"

namespace ppc::shell {

namespace {

constexpr int Top = 26;  // below the navigation bar
constexpr int Width = 150;
constexpr int RowHeight = 22;
constexpr int IconSize = 16;
// A shortcut or icon larger than this is no shortcut or icon.
constexpr std::uintmax_t LargestFile = 1 << 20;

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::is_regular_file(status) || std::filesystem::file_size(file, error) > LargestFile)
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// "LENGTH#PATH" with the path in quotes (or bare), parameters after it ignored.
std::optional<std::u16string> ShortcutTarget(const std::string& text) {
    const size_t hash = text.find('#');
    if (hash == std::string::npos || hash == 0 || !std::all_of(text.begin(), text.begin() + long(hash), ::isdigit))
        return std::nullopt;
    std::string path = text.substr(hash + 1);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (!path.empty() && path.front() == '"') {
        const size_t close = path.find('"', 1);
        if (close == std::string::npos) return std::nullopt;
        path = path.substr(1, close - 1);
    }
    if (path.empty() || !kernel::IsValidUtf8(path)) return std::nullopt;
    return kernel::ToUtf16(path);
}

uint32_t Little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int index = count - 1; index >= 0; --index) value = (value << 8) | uint8_t(bytes[at + size_t(index)]);
    return value;
}

// The image of an .ico file nearest the menu's size.
std::optional<resources::IconPixels> ReadIcon(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = ReadSmallFile(file);
    if (!bytes || bytes->size() < 6 || Little(*bytes, 0, 2) != 0 || Little(*bytes, 2, 2) != 1) return std::nullopt;
    const size_t count = Little(*bytes, 4, 2);
    if (bytes->size() < 6 + count * 16) return std::nullopt;
    std::optional<size_t> best;
    int bestDistance = 0;
    for (size_t index = 0; index < count; ++index) {
        const size_t entry = 6 + index * 16;
        const int width = uint8_t((*bytes)[entry]) == 0 ? 256 : uint8_t((*bytes)[entry]);
        const int distance = std::abs(width - IconSize);
        if (!best || distance < bestDistance) best = entry, bestDistance = distance;
    }
    if (!best) return std::nullopt;
    const size_t length = Little(*bytes, *best + 8, 4);
    const size_t offset = Little(*bytes, *best + 12, 4);
    if (offset > bytes->size() || length > bytes->size() - offset) return std::nullopt;
    std::string problem;
    return resources::DecodeIconImage(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()) + offset, length), problem);
}

}  // namespace

std::vector<MenuEntry> ReadStartMenu() {
    std::vector<MenuEntry> entries;
    const std::filesystem::path folder = kernel::DeviceRoot() / "Windows" / "Start Menu";
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) return entries;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path file = item.path();
        if (file.extension() != ".lnk") continue;
        const std::optional<std::string> text = ReadSmallFile(file);
        if (!text) continue;
        std::optional<std::u16string> target = ShortcutTarget(*text);
        if (!target) continue;
        std::filesystem::path icon = file;
        icon.replace_extension(".ico");
        entries.push_back({kernel::ToUtf16(file.stem().string()), *target, ReadIcon(icon)});
    }
    std::sort(entries.begin(), entries.end(), [](const MenuEntry& left, const MenuEntry& right) { return left.name < right.name; });
    return entries;
}

RECT StartMenuArea(const std::vector<MenuEntry>& entries) {
    return RECT{0, Top, Width, Top + 4 + RowHeight * std::max<LONG>(1, LONG(entries.size()))};
}

std::optional<size_t> StartMenuEntryAt(const std::vector<MenuEntry>& entries, int x, int y) {
    const RECT area = StartMenuArea(entries);
    if (x < area.left || x >= area.right || y < area.top + 2 || y >= area.bottom - 2) return std::nullopt;
    const size_t row = size_t((y - area.top - 2) / RowHeight);
    if (row >= entries.size()) return std::nullopt;
    return row;
}

void DrawStartMenu(const std::vector<MenuEntry>& entries, gdi::Surface& screen) {
    const RECT area = StartMenuArea(entries);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    Drawing drawing(width, height);
    drawing.Fill({0, 0, width, height}, RGB(0, 0, 0));
    drawing.Fill({1, 1, width - 1, height - 1}, RGB(255, 255, 255));
    if (entries.empty())
        drawing.Text({8, 2, width - 4, 2 + RowHeight}, u"(no programs)", RGB(128, 128, 128), 11, false,
                     DT_SINGLELINE | DT_VCENTER);
    for (size_t index = 0; index < entries.size(); ++index) {
        const int top = 2 + int(index) * RowHeight;
        const MenuEntry& entry = entries[index];
        if (entry.icon) {
            drawing.Icon(6, top + (RowHeight - entry.icon->image.height) / 2, *entry.icon);
        } else {
            // A program without an icon of its own: a plain window.
            drawing.Fill({6, top + 3, 6 + IconSize, top + 3 + IconSize}, RGB(16, 50, 120));
            drawing.Fill({8, top + 7, 4 + IconSize, top + 1 + IconSize}, RGB(255, 255, 255));
        }
        drawing.Text({28, top, width - 4, top + RowHeight}, entry.name, RGB(0, 0, 0), 12, false,
                     DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    drawing.CopyTo(screen, area.left, area.top);
}

}  // namespace ppc::shell
