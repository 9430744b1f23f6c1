// A host shared object that is no device library and runs code as it loads:
// its constructor adds a line to the file PPC_TEST_CONSTRUCTOR_MARKER names.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void MarkLoaded() {
    const char* marker = std::getenv("PPC_TEST_CONSTRUCTOR_MARKER");
    if (marker == nullptr) return;
    const int file = open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0) return;
    const char line[] = "constructor ran\n";
    if (write(file, line, sizeof line - 1) < 0) {
        // Nothing to do: the test sees no line.
    }
    close(file);
}

}  // namespace

// Named as the tools library's entry points are, so that only the missing
// table tells it apart.
extern "C" int DeleteAlarmNoteFile(const char16_t*) { return 1; }
