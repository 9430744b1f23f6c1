// The script lines that tap named places of the screen.
#include "screen_positions.h"

#include <gtest/gtest.h>

namespace ppc::testing {

namespace {
// The input panel's rows of keys, 20 pixels a key, 16 rows high.
struct KeyRow {
    int top, left;
    const char* characters;
};
constexpr KeyRow KeyRows[] = {{0, 0, "1234567890"}, {16, 0, "qwertyuiop.,"}, {32, 10, "asdfghjkl"}, {48, 20, "zxcvbnm@-/"}};
}  // namespace

std::string Tap(int screenX, int screenY) { return "tap " + std::to_string(screenX) + " " + std::to_string(screenY) + "\n"; }

std::string TapKey(char character) {
    if (character == ' ') return Tap(120, screen::KeyboardTop + 72);
    for (const KeyRow& row : KeyRows)
        for (int index = 0; row.characters[index]; ++index)
            if (row.characters[index] == character)
                return Tap(row.left + index * 20 + 10, screen::KeyboardTop + row.top + 8);
    ADD_FAILURE() << "no key for '" << character << "'";
    return {};
}

}  // namespace ppc::testing
