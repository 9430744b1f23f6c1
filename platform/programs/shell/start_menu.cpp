// The Start menu's entries, read from the shortcuts the device's programs
// were installed with, and its picture below the navigation bar.
#include "programs/shell/start_menu.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "kernel/descriptor.h"
#include "kernel/device_path.h"
#include "kernel/unicode_text.h"
#include "programs/shell/shell_drawing.h"

namespace ppc::shell {

namespace {

// Turns the shortcuts in the device's Start Menu folder into a list of entries and lays that list
// out as a drop-down picture. ReadStartMenu gathers the entries: each shortcut's text is read and
// parsed for its target, and an icon file of the same stem is decoded if there is one. The caller
// keeps the list and hands it to the area, hit-test and drawing functions, which hold no state of
// their own. Those three share the same row geometry, so a tap finds the row that was drawn only
// if all of them get the same list.
constexpr int Top = 26;  // below the navigation bar
constexpr int Width = 150;
constexpr int RowHeight = 22;
constexpr int IconSize = 16;
// A shortcut or icon larger than this is no shortcut or icon.
constexpr std::uintmax_t LargestFile = 1 << 20;

// A file of the menu's folder, opened through the folder's descriptor and
// never through a link.
std::optional<std::string> ReadSmallFile(int folder, const std::string& name) {
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, and O_NONBLOCK keeps it
    // from hanging on a FIFO that has no writer. The type check on the next lines then refuses
    // whatever is not a regular file.
    kernel::Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        std::uintmax_t(status.st_size) > LargestFile)
        return std::nullopt;
    std::string bytes(size_t(status.st_size), '\0');
    size_t done = 0;
    // A read may return fewer bytes than asked, so the loop goes on until the size from fstat is
    // filled. An interrupted read is tried again; an end of file or another error stops it.
    while (done < bytes.size()) {
        const ssize_t read = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        done += size_t(read);
    }
    // If the file shrank after fstat, the unread tail is still zero bytes and is cut off here.
    bytes.resize(done);
    return bytes;
}

// "LENGTH#PATH" with the path in quotes (or bare), parameters after it ignored.
std::optional<std::u16string> ShortcutTarget(const std::string& text) {
    const size_t hash = text.find('#');
    // The test for a hash at position 0 is needed because all_of is true for an empty range, so
    // "#path" would otherwise pass as having a length. The number must be digits but is not
    // compared with the path.
    if (hash == std::string::npos || hash == 0 || !std::all_of(text.begin(), text.begin() + long(hash), ::isdigit))
        return std::nullopt;
    std::string path = text.substr(hash + 1);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (!path.empty() && path.front() == '"') {
        // The search starts at 1 to skip the opening quote. With 18#"\Windows\app.exe" -x the
        // closing quote is at 17, so the 16 characters between the quotes are kept and -x is
        // dropped.
        const size_t close = path.find('"', 1);
        if (close == std::string::npos) return std::nullopt;
        path = path.substr(1, close - 1);
    }
    if (path.empty() || !kernel::IsValidUtf8(path)) return std::nullopt;
    return kernel::ToUtf16(path);
}

// Reads `count` bytes, at most 4, least significant first: 34 12 (hex) gives 0x1234. The cast to
// uint8_t keeps bytes from 0x80 up from being sign-extended. There is no bounds check, so callers
// must have tested the size.
uint32_t Little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int index = count - 1; index >= 0; --index) value = (value << 8) | uint8_t(bytes[at + size_t(index)]);
    return value;
}

// The image of an .ico file nearest the menu's size.
std::optional<resources::IconPixels> ReadIcon(int folder, const std::string& name) {
    const std::optional<std::string> bytes = ReadSmallFile(folder, name);
    // An .ico file starts with three 16-bit numbers: zero, the type (1 for icons) and the number
    // of images. The size test comes first so that the reads stay inside the bytes.
    if (!bytes || bytes->size() < 6 || Little(*bytes, 0, 2) != 0 || Little(*bytes, 2, 2) != 1) return std::nullopt;
    const size_t count = Little(*bytes, 4, 2);
    // Each image has a 16-byte directory entry after the header; checking them all here lets the
    // loop below index freely.
    if (bytes->size() < 6 + count * 16) return std::nullopt;
    std::optional<size_t> best;
    int bestDistance = 0;
    for (size_t index = 0; index < count; ++index) {
        const size_t entry = 6 + index * 16;
        // The width is stored in one byte, in which 0 stands for 256.
        const int width = uint8_t((*bytes)[entry]) == 0 ? 256 : uint8_t((*bytes)[entry]);
        const int distance = std::abs(width - IconSize);
        // `best` holds the entry's byte position, not its index. Widths 32, 16 and 48 have
        // distances 16, 0 and 32, so the second wins; on a tie the earlier entry stays.
        if (!best || distance < bestDistance) best = entry, bestDistance = distance;
    }
    if (!best) return std::nullopt;
    const size_t length = Little(*bytes, *best + 8, 4);
    const size_t offset = Little(*bytes, *best + 12, 4);
    // Both numbers come from the file. Comparing the length with what remains after the offset
    // avoids a sum that could wrap around.
    if (offset > bytes->size() || length > bytes->size() - offset) return std::nullopt;
    std::string problem;
    return resources::DecodeIconImage(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()) + offset, length), problem);
}

}  // namespace

std::vector<MenuEntry> ReadStartMenu() {
    std::vector<MenuEntry> entries;
    const kernel::DeviceEntry place = kernel::ResolveDevicePath(u"\\Windows\\Start Menu");
    if (!place.Resolved()) return entries;
    kernel::Descriptor folder = place.Open(O_RDONLY | O_DIRECTORY);
    if (!folder.valid()) return entries;
    // The listing reads a descriptor of its own; the files open through `folder`.
    DIR* listing = ::fdopendir(::dup(folder.get()));
    if (!listing) return entries;
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(listing)) names.emplace_back(item->d_name);
    ::closedir(listing);
    // readdir promises no order. The sort compares bytes, so "Zed.lnk" comes before "app.lnk".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The name must be longer than the extension, which keeps the pointer arithmetic inside
        // the string and leaves out a file called just ".lnk".
        if (name.size() <= 4 || ::strcasecmp(name.c_str() + name.size() - 4, ".lnk") != 0) continue;
        const std::optional<std::string> text = ReadSmallFile(folder.get(), name);
        if (!text) continue;
        std::optional<std::u16string> target = ShortcutTarget(*text);
        if (!target) continue;
        const std::string stem = name.substr(0, name.size() - 4);
        if (!kernel::IsValidUtf8(stem)) continue;
        entries.push_back({kernel::ToUtf16(stem), *target, ReadIcon(folder.get(), stem + ".ico")});
    }
    return entries;
}

// The 4 extra pixels are a margin of 2 above and below the rows. Three entries end at 26 + 4 + 66
// = 96; an empty list keeps one row for its notice and ends at 52.
RECT StartMenuArea(const std::vector<MenuEntry>& entries) {
    return RECT{0, Top, Width, Top + 4 + RowHeight * std::max<LONG>(1, LONG(entries.size()))};
}

std::optional<size_t> StartMenuEntryAt(const std::vector<MenuEntry>& entries, int x, int y) {
    const RECT area = StartMenuArea(entries);
    // The margins belong to no row. Without the upper test, y = 27 would give -1 / 22, which
    // truncates to 0 and would pick the first row.
    if (x < area.left || x >= area.right || y < area.top + 2 || y >= area.bottom - 2) return std::nullopt;
    // For y = 50 this is (50 - 26 - 2) / 22 = 1, the second entry.
    const size_t row = size_t((y - area.top - 2) / RowHeight);
    // Matters for the empty menu, whose notice row has no entry behind it.
    if (row >= entries.size()) return std::nullopt;
    return row;
}

void DrawStartMenu(const std::vector<MenuEntry>& entries, gdi::Surface& screen) {
    const RECT area = StartMenuArea(entries);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    Drawing drawing(width, height);
    drawing.Fill({0, 0, width, height}, RGB(0, 0, 0));
    // White inset by one pixel over black leaves a one-pixel black frame.
    drawing.Fill({1, 1, width - 1, height - 1}, RGB(255, 255, 255));
    if (entries.empty())
        drawing.Text({8, 2, width - 4, 2 + RowHeight}, u"(no programs)", RGB(128, 128, 128), 11, false,
                     DT_SINGLELINE | DT_VCENTER);
    for (size_t index = 0; index < entries.size(); ++index) {
        // Coordinates here are relative to the menu, not the screen; the 2 is the same margin that
        // StartMenuEntryAt subtracts.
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
