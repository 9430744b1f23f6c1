// The device script that drives a headless or windowed run: one command a line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ppc::scripts {

// The device script: one command per line.
struct ScriptCommand {
    enum class Kind { Tap, Down, Up, Key, Type, Button, Wait, Snap, Start };
    Kind kind = Kind::Tap;
    int line = 0;          // 1-based line in the file
    int x = 0, y = 0;      // tap, down, up
    int virtualKey = 0;    // key: VK_* code (letters and digits: their upper-case ASCII code)
    // key: what the press types (u'a', u'A' with shift+, u' '); 0 for editing
    // keys and ctrl+ shortcuts, which type nothing.
    char16_t character = 0;
    bool control = false, shift = false;
    std::u16string text;   // type: the rest of the line; button: the label; start: the program's device path
    std::u16string parameters;  // start: the program's parameter text
    int milliseconds = 0;  // wait
    std::string path;      // snap: host path of the PNG
};
struct ScriptError {
    int line = 0;
    std::string message;  // names the line and what is wrong
};
// Parses a whole script; the first bad line gives an error.
struct Script {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};
Script ParseScript(const std::string& text);
Script LoadScript(const std::string& path);

}  // namespace ppc::scripts
