/*
 * Reads and replaces files relative to an open folder descriptor, so that a reader of a name finds
 * the old content or the new, never a half-written file. New bytes go to a temporary file in the
 * same folder, which is flushed before it gets the real name: by a rename in ReplaceFileIn, by a
 * hard link in CreateFileIn. Functions that return a string report success as an empty one. The
 * path called shown serves messages, while the system calls use the folder and the name.
 */
#include "registry/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace ppc::registry {
namespace {

// openat is variadic; this gives it a fixed argument list for the table in HostFileCalls.
int HostOpenAt(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }
int HostRenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
    return ::renameat(fromFolder, from, toFolder, to);
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// The error is a parameter so that a caller can save errno before clean-up calls overwrite it.
std::string Failure(const char* action, const std::filesystem::path& file, int error) {
    return std::string("cannot ") + action + " " + Quoted(file) + ": " + std::strerror(error);
}

// The time is joined into one count of nanoseconds: 2 s and 5 ns become 2000000005.
FileIdentity IdentityOf(const struct stat& status) {
    return FileIdentity{true, status.st_dev, status.st_ino, status.st_size,
                        int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Every byte, or false with errno set (ENOSPC for a disk that filled up).
bool WriteAll(int descriptor, std::string_view bytes) {
    // A write may take less than it was given: if 60 of 100 bytes go out, the next round offers
    // the other 40.
    while (!bytes.empty()) {
        const ssize_t written = HostFileCalls().write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        // No progress and no error would repeat forever and leave errno stale, so it counts as a
        // full disk.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A new file beside `name` whose name nobody could have guessed; O_EXCL with
// O_NOFOLLOW refuses anything already there, a planted link included.
Descriptor CreateUnique(int folder, const std::string& name, std::string& temporary) {
    // Another try is made only when the name is taken; other errors go straight back to the caller
    // with errno set.
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t random = 0;
        // GRND_NONBLOCK can fail rather than wait. The attempt number is then mixed in, so that
        // the next try gets another name.
        if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
            random ^= (uint64_t(::getpid()) << 24) ^ uint64_t(attempt) ^ uint64_t(reinterpret_cast<uintptr_t>(&random));
        }
        char suffix[32];
        // The mask leaves 48 bits, which is twelve hex digits.
        std::snprintf(suffix, sizeof suffix, ".tmp.%012llx", static_cast<unsigned long long>(random & 0xFFFFFFFFFFFFull));
        temporary = name + suffix;
        Descriptor descriptor(HostFileCalls().openat(folder, temporary.c_str(),
                                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (descriptor.valid() || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return Descriptor();
}

// The new file, written, flushed and with its mode; removed again on failure.
std::string WriteTemporary(int folder, const std::string& name, const std::filesystem::path& shown,
                           std::string_view bytes, mode_t mode, std::string& temporary, FileIdentity* written) {
    // The star stands for the random part, since no one name explains why creation failed.
    const std::filesystem::path shownTemporary = shown.parent_path() / (name + ".tmp.*");
    Descriptor descriptor = CreateUnique(folder, name, temporary);
    if (!descriptor.valid()) {
        return Failure("create", shownTemporary, errno);
    }
    std::string failure;
    // The file is created with 0600 and gets its final mode before the first byte is written.
    // Unlike the mode given at creation, fchmod is not narrowed by the umask.
    if (HostFileCalls().fchmod(descriptor.get(), mode) != 0) {
        failure = Failure("set the mode of", shown.parent_path() / temporary, errno);
    } else if (!WriteAll(descriptor.get(), bytes)) {
        failure = Failure("write", shown.parent_path() / temporary, errno);
    } else if (HostFileCalls().fsync(descriptor.get()) != 0) {
        failure = Failure("flush", shown.parent_path() / temporary, errno);
    } else if (written != nullptr) {
        // Taken after the last write, so size and time are those of the finished file. A later
        // rename keeps them and the inode, so the identity also holds under the final name. If
        // fstat fails, the caller's value is left as it was.
        struct stat status {};
        if (::fstat(descriptor.get(), &status) == 0) {
            *written = IdentityOf(status);
        }
    }
    if (!failure.empty()) {
        ::unlinkat(folder, temporary.c_str(), 0);
    }
    return failure;
}

}  // namespace

// One table for the whole process, returned by reference, so an entry that is replaced takes
// effect for later calls. The writing steps go through it; reading, linking and unlinking call the
// system directly.
FileCalls& HostFileCalls() {
    static FileCalls calls{HostOpenAt, ::write, ::fsync, ::fchmod, HostRenameAt};
    return calls;
}

// The text in failure is touched only when the returned descriptor is not valid.
Descriptor OpenFolder(const std::filesystem::path& folder, std::string& failure) {
    Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.valid()) {
        failure = Failure("open the folder", folder, errno);
    }
    return descriptor;
}

// A link is described itself, not its target. A failure of any kind, not just a missing name,
// gives the default identity.
FileIdentity IdentityIn(int folder, const std::string& name) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return FileIdentity{};
    }
    return IdentityOf(status);
}

// A missing file is not a refusal: it returns the content as first constructed. Identity and mode
// are filled in before the checks on type and size, so a refusal from those still carries them.
FileContent ReadFileIn(int folder, const std::string& name, const std::filesystem::path& shown, uint64_t largest) {
    FileContent content;
    const auto refuse = [&](std::string reason) {
        content.outcome = FileContent::Outcome::Refused;
        content.failure = std::move(reason);
        return std::move(content);
    };
    // O_NONBLOCK: a FIFO planted under the name must not hang the program.
    Descriptor descriptor(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!descriptor.valid()) {
        if (errno == ENOENT) {
            return content;
        }
        // O_NOFOLLOW reports a link as ELOOP. There is no descriptor to ask, so the identity is
        // looked up by name.
        if (errno == ELOOP) {
            content.identity = IdentityIn(folder, name);
            return refuse(Quoted(shown) + " is a symbolic link; it is not followed");
        }
        return refuse(Failure("open", shown, errno));
    }
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) {
        return refuse(Failure("examine", shown, errno));
    }
    content.identity = IdentityOf(status);
    content.mode = status.st_mode & 07777;
    if (!S_ISREG(status.st_mode)) {
        return refuse(Quoted(shown) + " is not a regular file");
    }
    if (uint64_t(status.st_size) > largest) {
        char size[64];
        std::snprintf(size, sizeof size, "%.1f MB", double(status.st_size) / (1024 * 1024));
        return refuse(Quoted(shown) + " is " + size + ", more than the " + std::to_string(largest / (1024 * 1024)) +
                      " MB a registry may hold; it is not read");
    }
    // Bounded even if the file grows while it is read.
    content.bytes.resize(size_t(status.st_size) + 1);
    size_t filled = 0;
    while (true) {
        // The buffer starts one byte larger than the file, so an unchanged file reaches its end
        // without filling it. A full buffer means growth: it doubles, up to one byte past the
        // limit, and that extra byte proves the file too large. With a limit of 10, an eleventh
        // byte is refused.
        if (filled == content.bytes.size()) {
            if (filled > largest) {
                return refuse(Quoted(shown) + " grew past the " + std::to_string(largest / (1024 * 1024)) +
                              " MB a registry may hold while it was read");
            }
            content.bytes.resize(std::min<uint64_t>(filled * 2, largest + 1));
        }
        const ssize_t count = ::read(descriptor.get(), content.bytes.data() + filled, content.bytes.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return refuse(Failure("read", shown, errno));
        }
        if (count == 0) {
            break;
        }
        filled += size_t(count);
    }
    // Cuts off the spare room, down to the bytes that were read.
    content.bytes.resize(filled);
    content.outcome = FileContent::Outcome::Read;
    return content;
}

std::string ReplaceFileIn(int folder, const std::string& name, const std::filesystem::path& shown,
                          std::string_view bytes, mode_t mode, FileIdentity* written, std::string* caution) {
    std::string temporary;
    if (std::string failure = WriteTemporary(folder, name, shown, bytes, mode, temporary, written); !failure.empty()) {
        return failure;
    }
    if (HostFileCalls().renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        // Saved first, because unlinkat may set errno itself.
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        return Failure("replace", shown, error);
    }
    // The rename itself is durable only once the folder is flushed.
    if (HostFileCalls().fsync(folder) != 0 && caution != nullptr) {
        *caution = Failure("flush the folder of", shown, errno) + "; the new content is in place but may not survive "
                                                                  "a power loss";
    }
    return {};
}

// Unlike ReplaceFileIn, this fails when the name is already taken and leaves that file as it is.
std::string CreateFileIn(int folder, const std::string& name, const std::filesystem::path& shown,
                         std::string_view bytes, mode_t mode) {
    std::string temporary;
    if (std::string failure = WriteTemporary(folder, name, shown, bytes, mode, temporary, nullptr); !failure.empty()) {
        return failure;
    }
    // A link cannot replace anything, so whatever holds the name stays.
    const int linked = ::linkat(folder, temporary.c_str(), folder, name.c_str(), 0);
    // Once linked, both names lead to the same file, so the temporary name goes whether or not the
    // link succeeded.
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    if (linked != 0) {
        return Failure("create", shown, error);
    }
    // Not flushing the folder loses at worst this copy in a power loss.
    HostFileCalls().fsync(folder);
    return {};
}

// Takes the umask's bits out of the requested mode, which fchmod would not do by itself.
mode_t NewFileMode(mode_t requested) {
    // Read rather than set: umask() would change the mask under other threads.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            // The value is octal and follows the six characters of the label; strtoul skips the
            // blanks between. A mask of 0022 turns 0666 into 0644.
            return requested & ~mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    // Without a readable Umask line, the common mask 022 is assumed.
    return requested & ~mode_t(022);
}

}  // namespace ppc::registry
