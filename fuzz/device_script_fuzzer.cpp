// libFuzzer target: a device script as the device reads it from PPC_SCRIPT,
// one command per line. A script parses whole, or stops at its first bad line
// with a message that names that line; every command it keeps is one the
// device can carry out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/display.h"
#include "scripts/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ppc::scripts;
    using ppc::display::ScreenHeight, ppc::display::ScreenWidth;
    const Script script = ParseScript(std::string(reinterpret_cast<const char*>(data), size));
    if (script.error) {
        const std::string prefix = "script line " + std::to_string(script.error->line) + ": ";
        if (script.error->line < 1 || !script.error->message.starts_with(prefix)) std::abort();
        // Named once, not twice.
        if (script.error->message.find(prefix, prefix.size()) != std::string::npos) std::abort();
    }
    int previous = 0;
    for (const ScriptCommand& command : script.commands) {
        if (command.line <= previous) std::abort();
        previous = command.line;
        switch (command.kind) {
            case ScriptCommand::Kind::Tap:
            case ScriptCommand::Kind::Down:
            case ScriptCommand::Kind::Up:
                if (command.x < 0 || command.y < 0 || command.x >= ScreenWidth || command.y >= ScreenHeight) std::abort();
                break;
            case ScriptCommand::Kind::Key:
                if (command.virtualKey <= 0 || command.virtualKey > 0xFF) std::abort();
                break;
            case ScriptCommand::Kind::Type:
            case ScriptCommand::Kind::Button:
            case ScriptCommand::Kind::Start:  // the program's path
                if (command.text.empty()) std::abort();
                break;
            case ScriptCommand::Kind::Wait:
                if (command.milliseconds < 0) std::abort();
                break;
            case ScriptCommand::Kind::Snap:
                if (command.path.empty()) std::abort();
                break;
        }
    }
    return 0;
}
