// libFuzzer target: the check of a library's own bytes before the host's
// loader sees them, on a file made of the input. It reads through a
// descriptor, as the loader's file is read: the input is written to an
// in-memory file first.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "libraries/library_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int file = memfd_create("library", MFD_CLOEXEC);
    if (file < 0 || ftruncate(file, 0) != 0) std::abort();
    for (size_t written = 0; written < size;) {
        const ssize_t count = pwrite(file, data + written, size - written, off_t(written));
        if (count <= 0) std::abort();
        written += size_t(count);
    }
    const std::string problem = ppc::libraries::LibraryFileProblem(file);
    // The check makes up no reason: it gives one of its own, or none.
    if (!problem.empty() && !problem.starts_with("it")) std::abort();
    return 0;
}
