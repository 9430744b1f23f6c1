// device-install: puts the build's programs and libraries at their device
// paths, for scripts/prepare-device, through the descriptors of the folders
// it resolved: a folder swapped for a link while it works leads nothing out
// of the device.
// Usage: device-install ROOT LIST       installs each file of LIST (the
//                                       build's device-files.txt)
//        device-install --where ROOT DEVICE-PATH
//                                       prints where DEVICE-PATH is in ROOT
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "kernel/device_path.h"
#include "kernel/device_root.h"
#include "kernel/unicode_text.h"

namespace {

using ppc::kernel::Descriptor;
using ppc::kernel::DeviceEntry;

// Brings each listed file to its place by resolving the device path, comparing what is there with
// the source, and copying only when they differ. The byte helpers report failure by their return
// value with errno left for the message, while resolving, installing and reading the list throw an
// InstallError, which main prints before it returns 1. The first such error ends the run, and
// files installed before it stay installed.
struct InstallError {
    std::string message;
};

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// The device path ("/Windows/Notes.exe") resolved, or why not.
DeviceEntry Resolve(const std::string& devicePath, ppc::kernel::MissingFolders missing) {
    // The root is not passed here, so main has to call SetDeviceRoot before anything is resolved.
    DeviceEntry entry = ppc::kernel::ResolveDevicePath(ppc::kernel::ToUtf16(devicePath), missing);
    if (!entry.Resolved()) {
        if (entry.error == ELOOP) {
            throw InstallError{"a folder on the way to " + Quoted(entry.shown) +
                               " is a symbolic link; nothing is installed through it"};
        }
        throw InstallError{"\"" + devicePath + "\" " + ppc::kernel::ResolveFailureText(entry.error)};
    }
    return entry;
}

// Reads both files from their current offsets and moves them on, so a caller that needs the
// content afterwards has to rewind. A failed read counts as a difference, which makes Install copy
// the file again.
bool SameContent(int first, int second) {
    char left[65536], right[65536];
    while (true) {
        const ssize_t count = ::read(first, left, sizeof left);
        if (count < 0) return false;
        // The first file has ended; the two are equal only if the second has no byte left either.
        if (count == 0) return ::read(second, right, 1) == 0;
        // A read may return less than asked, so the second file is read until it has as many bytes
        // as the first gave: after 65536 from one and 4096 from the other, 61440 are still to come
        // before the blocks can be compared.
        for (ssize_t filled = 0; filled < count;) {
            const ssize_t more = ::read(second, right + filled, size_t(count - filled));
            if (more <= 0) return false;
            filled += more;
        }
        if (std::memcmp(left, right, size_t(count)) != 0) return false;
    }
}

// Copies from the current offset of the source to its end. On a failed read or write errno still
// holds the cause, which Install puts in its message.
bool CopyAll(int from, int to) {
    char block[65536];
    while (true) {
        const ssize_t count = ::read(from, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        // A write may take only part of the block; if 4096 of 10000 bytes went out, the next one
        // starts at 4096 with 5904 left.
        for (ssize_t written = 0; written < count;) {
            const ssize_t more = ::write(to, block + written, size_t(count - written));
            if (more < 0 && errno == EINTR) continue;
            if (more <= 0) return false;
            written += more;
        }
    }
}

// A new file beside the entry, of a name nobody could have guessed, made
// exclusively: a link planted there is refused, never followed.
Descriptor CreateBeside(const DeviceEntry& entry, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random) random ^= uint64_t(::getpid()) << 20 | attempt;
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%012llx", random & 0xFFFFFFFFFFFFull);
        name = std::string(".installing.") + suffix;
        // Mode 0600 keeps the unfinished copy to its owner until Install gives it the mode of the
        // source.
        Descriptor file(::openat(entry.folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 0600));
        // Only a name already taken is worth another try; any other error goes back at once as an
        // invalid descriptor, with errno for the caller.
        if (file.valid() || errno != EEXIST) return file;
    }
    errno = EEXIST;
    return Descriptor();
}

// Copies the file beside its place and renames it over it, so that a copy
// that is running keeps running; one that is already the same stays.
void Install(const std::string& devicePath, const std::string& file, const std::string& target) {
    const DeviceEntry entry = Resolve(devicePath, ppc::kernel::MissingFolders::Create);
    Descriptor source(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStatus {};
    if (!source.valid() || ::fstat(source.get(), &sourceStatus) != 0) {
        throw InstallError{"cannot read " + Quoted(file) + ": " + std::strerror(errno)};
    }
    struct stat placed {};
    if (entry.Status(placed)) {
        if (S_ISDIR(placed.st_mode)) throw InstallError{Quoted(entry.shown) + " is a folder; " + target + " is not installed"};
        if (S_ISLNK(placed.st_mode)) {
            throw InstallError{Quoted(entry.shown) + " is a symbolic link; nothing is installed through it"};
        }
        // The open comes before the check for a regular file, and without O_NONBLOCK it would wait
        // for a writer if a FIFO stood there.
        const Descriptor existing = entry.Open(O_RDONLY | O_NONBLOCK);
        if (S_ISREG(placed.st_mode) && existing.valid() && placed.st_size == sourceStatus.st_size &&
            SameContent(source.get(), existing.get())) {
            return;
        }
        // The comparison may have read part of the source. Had a 100000-byte file differed in its
        // first block, the copy would otherwise start at byte 65536 and lack all before it.
        if (::lseek(source.get(), 0, SEEK_SET) != 0) throw InstallError{"cannot read " + Quoted(file)};
    }
    std::string copyName;
    Descriptor copy = CreateBeside(entry, copyName);
    if (!copy.valid()) {
        throw InstallError{"cannot make a copy beside " + Quoted(entry.shown) + ": " + std::strerror(errno)};
    }
    const int folder = entry.folder.get();
    std::string failure;
    // Each step runs only if those before it succeeded, and the rename is last, so the entry's
    // name never leads to a partial copy or one still in mode 0600.
    if (!CopyAll(source.get(), copy.get())) {
        failure = std::string("cannot copy ") + Quoted(file) + ": " + std::strerror(errno);
    } else if (::fchmod(copy.get(), sourceStatus.st_mode & 07777) != 0) {
        failure = std::string("cannot set the mode of the copy: ") + std::strerror(errno);
    } else if (::renameat(folder, copyName.c_str(), folder, entry.name.c_str()) != 0) {
        failure = "cannot put " + target + " at " + Quoted(entry.shown) + ": " + std::strerror(errno);
    }
    // The message was built before this point because unlinkat may change errno. The copy is
    // removed so that a failed install leaves no stray file in the folder.
    if (!failure.empty()) {
        ::unlinkat(folder, copyName.c_str(), 0);
        throw InstallError{failure};
    }
}

int InstallList(const std::string& list) {
    std::ifstream lines(list);
    if (!lines) throw InstallError{"cannot read the list " + Quoted(list)};
    for (std::string line; std::getline(lines, line);) {
        // A line is device path, file and target, parted by tabs. In "/Windows/Notes.exe",
        // "build/notes", "Notes" the tabs are at 18 and 30, so the file is the 11 characters from
        // 19. A line with fewer than two tabs is skipped, an empty one included.
        const size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        Install(line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::string(argv[1]) == "--where") {
            ppc::kernel::SetDeviceRoot(argv[2]);
            const DeviceEntry entry = Resolve(argv[3], ppc::kernel::MissingFolders::Leave);
            std::printf("%s\n", entry.shown.c_str());
            return 0;
        }
        if (argc == 3) {
            ppc::kernel::SetDeviceRoot(argv[1]);
            return InstallList(argv[2]);
        }
        std::fprintf(stderr, "usage: device-install ROOT LIST | device-install --where ROOT DEVICE-PATH\n");
        return 2;
    } catch (const InstallError& error) {
        std::fprintf(stderr, "device-install: %s\n", error.message.c_str());
        return 1;
    }
}
