// The process entry: starts the device for the program, runs its WinMain and
// reports how it ended.
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kernel/device_root.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "kernel/unicode_text.h"
#include "kernel/runtime_folder.h"
#include "registry/registry_file.h"
#include "resources/module.h"
#include "windows/classes.h"
#include "windows/instances.h"
#include "windows/device_state.h"
#include "windows/message_loop.h"

// The program's compiled resources, embedded at build time.
extern "C" const unsigned char ppc_program_resources[];
extern "C" const unsigned long ppc_program_resources_size;

namespace {

std::u16string CommandLine(int argc, char** argv) {
    std::string line;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) line += ' ';
        line += argv[index];
    }
    return ppc::kernel::ToUtf16(line);
}

}  // namespace

int main(int argc, char** argv) {
    std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "program";
    // A program installed on the device is "Notes.exe"; its name is "Notes".
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0) name.resize(name.size() - 4);
    ppc::kernel::SetProgramName(name);
    ppc::kernel::DeviceRoot();  // a device that cannot be set up stops here, clearly
    ppc::kernel::RuntimeFolder();  // and so does a runtime folder that is not the user's own
    ppc::kernel::Trace("start " + name);
    HINSTANCE instance = ppc::resources::RegisterModule(
        std::span<const uint8_t>(ppc_program_resources, size_t(ppc_program_resources_size)), ppc::kernel::ToUtf16(name));
    ppc::resources::SetProgramInstance(instance);
    // The program sees other programs' registry changes from one message to the next.
    ppc::registry::InstallMessageTurnCounter(ppc::windows::MessageTurn);
    ppc::windows::StartDevice();
    ppc::windows::EnsureSystemClasses();
    ppc::windows::StartInstanceListener();
    std::atexit(ppc::windows::WithdrawTopLevelWindows);

    std::u16string commandLine = CommandLine(argc, argv);
    int code = WinMain(instance, nullptr, commandLine.data(), SW_SHOWNORMAL);
    ppc::windows::WithdrawTopLevelWindows();
    ppc::kernel::Trace("exit " + std::to_string(code));
    return code;
}
