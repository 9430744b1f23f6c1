// The shell's menu bar resource (SHMENUBAR, raw data of 16-bit words): the
// menu id, the button count, then per button its image, command, state,
// style, label string, a 0 and its pop-up's index in the menu.
#include "kernel/diagnostics.h"
#include "resources/byte_reader.h"
#include "resources/module.h"

namespace ppc::resources {
namespace {

constexpr size_t kHeaderWords = 2;
constexpr size_t kButtonWords = 7;

}  // namespace

std::optional<MenuBarTemplate> ParseMenuBar(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    MenuBarTemplate bar;
    bar.menuId = reader.Word();
    WORD count = reader.Word();
    size_t expected = (kHeaderWords + kButtonWords * count) * 2;
    if (!reader.ok() || bytes.size() != expected) {
        kernel::Warn("menu bar data of " + std::to_string(bytes.size()) + " bytes does not hold " +
                     std::to_string(count) + " buttons (" + std::to_string(expected) + " bytes)");
        return std::nullopt;
    }
    for (WORD i = 0; i < count; ++i) {
        MenuBarButton button;
        button.image = short(reader.Word());
        button.command = reader.Word();
        WORD state = reader.Word();
        WORD style = reader.Word();
        button.labelString = reader.Word();
        reader.Word();
        button.popupIndex = reader.Word();
        if (state > 0xFF || style > 0xFF) {
            kernel::Warn("menu bar button " + std::to_string(i) + " has state " + std::to_string(state) +
                         " and style " + std::to_string(style) + ", which do not fit a byte");
            return std::nullopt;
        }
        button.state = BYTE(state);
        button.style = BYTE(style);
        bar.buttons.push_back(button);
    }
    return bar;
}

}  // namespace ppc::resources
