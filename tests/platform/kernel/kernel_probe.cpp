// Runs one kernel service in a fresh process and prints what it saw:
//   kernel_probe root              -> the device root
//   kernel_probe clock             -> LocalNow() as "Y-M-D H:M dayOfWeek"
//   kernel_probe trace COUNT TEXT  -> COUNT trace lines "PID INDEX TEXT"
//   kernel_probe runtime-write NAME TEXT -> writes TEXT to NAME in the runtime folder
//   kernel_probe warn-once COUNT TEXT -> COUNT times WarnOnce(TEXT)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel/clock.h"
#include "kernel/device_root.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "kernel/runtime_folder.h"

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "root") {
        std::printf("%s\n", ppc::kernel::DeviceRoot().c_str());
        return 0;
    }
    if (command == "clock") {
        const auto now = ppc::kernel::LocalNow();
        std::printf("%04d-%02d-%02d %02d:%02d %d\n", now.year, now.month, now.day, now.hour, now.minute,
                    now.dayOfWeek);
        return 0;
    }
    if (command == "trace" && argc == 4) {
        const int count = std::atoi(argv[2]);
        for (int index = 0; index < count; ++index) {
            ppc::kernel::Trace(std::to_string(::getpid()) + " " + std::to_string(index) + " " + argv[3]);
        }
        return 0;
    }
    if (command == "warn-once" && argc == 4) {
        for (int index = std::atoi(argv[2]); index > 0; --index) ppc::kernel::WarnOnce(argv[3]);
        return 0;
    }
    if (command == "runtime-write" && argc == 4) {
        const bool written = ppc::kernel::ReplaceRuntimeFile(argv[2], argv[3]);
        std::printf("%s\n", ppc::kernel::RuntimeFolder().c_str());
        return written ? 0 : 1;
    }
    std::fprintf(stderr, "usage: kernel_probe root | clock | trace COUNT TEXT | runtime-write NAME TEXT | warn-once COUNT TEXT\n");
    return 2;
}
