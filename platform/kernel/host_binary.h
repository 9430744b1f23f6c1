// Device files that hold host programs and libraries: opened without
// following a final link, and examined before anything in them runs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "kernel/descriptor.h"

namespace ppc::kernel {

enum class HostBinaryKind { Library, Program };

struct OpenedBinary {
    enum class Outcome {
        Opened,
        Missing,    // no such file on the device, or a path that would leave it
        Refused,    // a symbolic link (never followed), or a file that may not be read
        BadFormat,  // not a regular file holding an object of this host of the wanted kind
    } outcome = Outcome::Missing;
    Descriptor file;
    std::filesystem::path hostPath;  // where it is, to name it: never opened again
    dev_t device = 0;
    ino_t inode = 0;
    std::string problem;  // what is wrong, for a diagnostic
};

// Opens the file at `devicePath` when it holds a host shared object (a
// library) or a host executable (a program) for this machine.
OpenedBinary OpenHostBinary(std::u16string_view devicePath, HostBinaryKind kind);

}  // namespace ppc::kernel
