// Program modules and their compiled resources (.res), as the layer uses them
// inside: finding, and parsing dialog templates, menus, menu bars and
// accelerator tables.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ce/types.h"
#include "ce/user.h"

namespace ppc::resources {

// Registers a module from the bytes of a .res file (kept by the caller until
// the module is unregistered; none for a module without resources) and
// returns its instance handle. Malformed entries are reported and skipped;
// what parses stays usable.
HINSTANCE RegisterModule(std::span<const uint8_t> resFile, std::u16string_view name);
// Forgets a module and every resource kept from it (a library unloaded).
// False for an unknown handle and for the program's own module.
bool UnregisterModule(HINSTANCE instance);
// The running program's module: the resources ppc_embed_resources compiled
// into the program (the symbol ppc_program_resources), registered on first
// use, or a module without resources when the program has none.
HINSTANCE ProgramInstance();
void SetProgramInstance(HINSTANCE instance);

// The bytes of a resource, or nothing. Type and name are ids (MAKEINTRESOURCE)
// or texts, compared without regard to case. A NULL module is the program.
std::optional<std::span<const uint8_t>> Find(HINSTANCE module, LPCWSTR type, LPCWSTR name);

// String `id` of the module's string tables, in place (not terminated), or
// nothing when it is missing or empty.
std::optional<std::u16string_view> StringResource(HINSTANCE module, UINT id);
// String `index` (0 to 15) of one string table block; `truncated` when the
// block ends before it.
std::optional<std::u16string_view> StringInBlock(std::span<const uint8_t> block, UINT index, bool& truncated);

// The icon of the group `name` whose images come closest to size x size
// pixels, with the most colours among those (LoadIcon asks for 32).
HICON LoadIconOfSize(HINSTANCE module, LPCWSTR name, int size);

// An id or a text, as templates name classes, titles and menus.
struct NameOrId {
    bool isId = false;
    WORD id = 0;
    std::u16string text;
};

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrId windowClass;  // ids: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box
    NameOrId title;
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrId menu;
    NameOrId windowClass;
    std::u16string title;
    WORD pointSize = 0;  // only with DS_SETFONT
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string face;
    std::vector<DialogItem> items;
};

// Parses a DLGTEMPLATE or DLGTEMPLATEEX. When the template lies inside a
// registered module's resources its size bounds the parse; a truncated or
// malformed template gives nothing.
std::optional<DialogTemplate> ParseDialogTemplate(const void* dialogTemplate);
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes);

// Menu item flags as menu templates store them.
inline constexpr UINT MenuGrayed = 0x01;
inline constexpr UINT MenuDisabled = 0x02;
inline constexpr UINT MenuChecked = 0x08;
inline constexpr UINT MenuPopup = 0x10;
inline constexpr UINT MenuEnd = 0x80;  // last of its list; not kept in MenuItem::flags
inline constexpr UINT MenuSeparator = 0x800;

struct MenuItem {
    UINT id = 0;
    UINT flags = 0;  // MF_POPUP 0x10, MF_GRAYED 0x01, MF_CHECKED 0x08, MF_SEPARATOR 0x800
    std::u16string text;
    std::vector<MenuItem> popup;
};
// The menu behind a menu handle (from LoadMenu), or nothing.
const std::vector<MenuItem>* MenuItems(HMENU menu);
std::optional<std::vector<MenuItem>> ParseMenu(std::span<const uint8_t> bytes);

// The shell's menu bar data (a raw data resource of 16-bit words).
struct MenuBarButton {
    short image = 0;
    WORD command = 0;
    BYTE state = 0;
    BYTE style = 0;
    WORD labelString = 0;
    WORD popupIndex = 0;
};
struct MenuBarTemplate {
    WORD menuId = 0;
    std::vector<MenuBarButton> buttons;
};
std::optional<MenuBarTemplate> ParseMenuBar(std::span<const uint8_t> bytes);

// The entries of an accelerator table handle, or nothing. fVirt holds the
// FVIRTKEY... flags; the end marker (0x80) of the resource is not kept.
const std::vector<ACCEL>* AcceleratorEntries(HACCEL table);
std::optional<std::vector<ACCEL>> ParseAccelerators(std::span<const uint8_t> bytes);
// Tables made from entries (CreateAcceleratorTable), released with
// DestroyAcceleratorHandle. Tables loaded from resources live as long as
// their module and cannot be destroyed.
HACCEL CreateAcceleratorHandle(std::vector<ACCEL> entries);
bool DestroyAcceleratorHandle(HACCEL table);

}  // namespace ppc::resources
