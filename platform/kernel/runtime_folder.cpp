// The private runtime folder: checked once per process, then reached through
// a descriptor so that every file operation stays inside the folder that was
// checked.
#include "kernel/runtime_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel/device_root.h"
#include "kernel/diagnostics.h"

namespace ppc::kernel {
namespace {

// Settles on one folder that belongs to this user, then reads, replaces, removes and lists the
// files in it. The first call to RuntimeFolder chooses the path, passes it through OpenChecked and
// keeps path and open descriptor in one process-wide state, or ends the process. Operations on a
// named file first refuse a name that is not plain, then fetch the descriptor through
// FolderDescriptor and work relative to it. A folder put at the same path later therefore does not
// divert them.
std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string ErrorText() { return std::strerror(errno); }

// The lists change at every window's start and end: a memory file system
// keeps that off the disk (on a disk mounted with discard, replacing a file
// waits for the device to trim the old one's blocks).
std::filesystem::path SharedBase() {
    if (const char* chosen = std::getenv("TMPDIR"); chosen != nullptr && *chosen != '\0') return chosen;
    if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return "/tmp";
}

std::filesystem::path DefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path base =
        runtime != nullptr && *runtime != '\0' ? std::filesystem::path(runtime) : SharedBase();
    char name[64];
    std::snprintf(name, sizeof name, "ppc-device-%u-%016llx", unsigned(::getuid()),
                  static_cast<unsigned long long>(DeviceRootHash()));
    return base / name;
}

// The folder opened without following a link, or the reason it may not be used.
int OpenChecked(const std::filesystem::path& folder, std::string& problem) {
    // EEXIST is not a failure: a folder left by an earlier run, or just made by another process,
    // goes through the same checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = "cannot create the runtime folder " + Quoted(folder) + ": " + ErrorText();
        return -1;
    }
    // The checks that follow look at this descriptor and not at the path, so what was checked is
    // what gets used, even if the path changes in between.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        problem = errno == ELOOP || errno == ENOTDIR
                      ? "the runtime folder " + Quoted(folder) + " is a link or a file, not a folder"
                      : "cannot open the runtime folder " + Quoted(folder) + ": " + ErrorText();
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        problem = "cannot examine the runtime folder " + Quoted(folder) + ": " + ErrorText();
    } else if (status.st_uid != ::geteuid()) {
        problem = "the runtime folder " + Quoted(folder) + " belongs to another user (uid " +
                  std::to_string(status.st_uid) + ")";
    } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = "the runtime folder " + Quoted(folder) + " may be written by other users";
    } else if ((status.st_mode & 077) != 0 && ::fchmod(descriptor, 0700) != 0) {
        // Others could only read it: nothing can have been planted, so it is
        // closed and used.
        problem = "cannot make the runtime folder " + Quoted(folder) + " private: " + ErrorText();
    }
    // `problem` doubles as the failure flag, so callers must pass it in empty.
    if (!problem.empty()) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Filled once under the mutex, with `ready` set last. After that neither path nor descriptor
// changes, and the descriptor stays open.
struct FolderState {
    std::mutex mutex;
    bool ready = false;
    std::filesystem::path path;
    int descriptor = -1;
};

FolderState& State() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static FolderState& state = *new FolderState;
    return state;
}

// RuntimeFolder is called for its effect: it took the mutex and either filled the state or ended
// the process, so the descriptor can be read here without the lock.
int FolderDescriptor() {
    RuntimeFolder();
    return State().descriptor;
}

// A slash or ".." would lead out of the folder. A zero byte would cut the name short once it is
// passed on as a C string.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// One write may take only part of the bytes, so the rest is offered again until nothing is left.
// Empty input succeeds without a call.
bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

// A new file with a name nobody can have guessed: O_EXCL refuses anything
// already there, a link included.
int CreateUnique(int folder, const std::string& prefix, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random) {
            random = (uint64_t(::getpid()) << 32) ^ uint64_t(attempt) ^ uint64_t(reinterpret_cast<uintptr_t>(&random));
        }
        char suffix[24];
        // The mask keeps 48 bits, exactly the twelve hex digits of the format: 0xABCDEF0123456789
        // gives ".ef0123456789".
        std::snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(random & 0xFFFFFFFFFFFFull));
        name = prefix + suffix;
        const int descriptor =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name already taken is worth another try; any other error is returned at once,
        // with errno still set.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

uint64_t DeviceRootHash() {
    uint64_t hash = 1469598103934665603ull;
    // Each byte is mixed in before the multiplication, so the order of the bytes matters too; the
    // unsigned product simply wraps.
    for (const unsigned char byte : DeviceRoot().string()) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

std::optional<std::string> CheckPrivateFolder(const std::filesystem::path& folder) {
    std::string problem;
    const int descriptor = OpenChecked(folder, problem);
    if (descriptor < 0) return problem;
    ::close(descriptor);
    return std::nullopt;
}

const std::filesystem::path& RuntimeFolder() {
    FolderState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.ready) {
        const std::filesystem::path folder = DefaultFolder();
        std::string problem;
        const int descriptor = OpenChecked(folder, problem);
        if (descriptor < 0) {
            // Another user's folder could lead this program's files anywhere
            // its user may write: better not to start.
            std::fprintf(stderr,
                         "%s: %s; remove it, or set XDG_RUNTIME_DIR to a folder of your own that only you may "
                         "write to\n",
                         ProgramName().c_str(), problem.c_str());
            std::exit(1);
        }
        state.path = folder;
        state.descriptor = descriptor;
        state.ready = true;
    }
    return state.path;
}

bool RuntimeFolderOpened() {
    FolderState& state = State();
    std::lock_guard lock(state.mutex);
    return state.ready;
}

bool ReplaceRuntimeFile(std::string_view name, std::string_view bytes) {
    if (!IsPlainName(name)) return false;
    const int folder = FolderDescriptor();
    std::string temporary;
    const int descriptor = CreateUnique(folder, "." + std::string(name), temporary);
    if (descriptor < 0) return false;
    const bool written = WriteAll(descriptor, bytes);
    ::close(descriptor);
    // The rename swaps the file in one step, so a reader opens either the old content or the
    // complete new one. If it fails, the temporary file goes and the old file stays.
    if (!written || ::renameat(folder, temporary.c_str(), folder, std::string(name).c_str()) != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    return true;
}

std::optional<std::string> ReadRuntimeFile(std::string_view name) {
    if (!IsPlainName(name)) return std::nullopt;
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the fstat below then
    // turns away what is not a regular file.
    const int descriptor =
        ::openat(FolderDescriptor(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::string> content;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        // Set before the first read, so an empty file yields an empty string and not nothing.
        content.emplace();
        char chunk[4096];
        ssize_t count;
        while ((count = ::read(descriptor, chunk, sizeof chunk)) != 0) {
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                content.reset();
                break;
            }
            content->append(chunk, size_t(count));
        }
    }
    ::close(descriptor);
    return content;
}

void RemoveRuntimeFile(std::string_view name) {
    if (IsPlainName(name)) ::unlinkat(FolderDescriptor(), std::string(name).c_str(), 0);
}

std::vector<std::string> RuntimeFileNames() {
    std::vector<std::string> names;
    // A listing of its own: the folder's descriptor keeps its position.
    const int listing = ::openat(FolderDescriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    // On success the stream owns the descriptor and closedir closes it; on failure it must be
    // closed here.
    DIR* folder = ::fdopendir(listing);
    if (folder == nullptr) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(folder);
    return names;
}

}  // namespace ppc::kernel
