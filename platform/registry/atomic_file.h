// The registry's host files, each a plain name in the device folder, reached
// through the folder's descriptor and never through a symbolic link. A file
// is replaced so that a crash or a failure at any moment leaves either the
// old or the new content, never a mixture or nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "kernel/descriptor.h"

namespace ppc::registry {

using kernel::Descriptor;

// Tells one content of a file from another: a file is only ever replaced
// whole (a rename gives a new inode) or, by hand, rewritten (a new time and
// mostly a new size).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds
    bool operator==(const FileIdentity&) const = default;
};

// The folder itself; the device folder may well be a link the user made.
Descriptor OpenFolder(const std::filesystem::path& folder, std::string& failure);

// The identity of `name` in `folder` as it is now, without following a link.
FileIdentity IdentityIn(int folder, const std::string& name);

struct FileContent {
    enum class Outcome { Read, Missing, Refused } outcome = Outcome::Missing;
    std::string bytes;
    FileIdentity identity;
    mode_t mode = 0;
    std::string failure;  // why it was refused
};
// Reads `name` whole when it is a regular file of at most `largest` bytes;
// a link, a folder or anything larger is refused with the reason. `shown`
// names the file in messages.
FileContent ReadFileIn(int folder, const std::string& name, const std::filesystem::path& shown, uint64_t largest);

// Writes `bytes` to a new file of a unique name beside `name`, created
// exclusively with `mode`, flushes it, renames it over `name` and flushes the
// folder. Returns an empty string (with the new file's identity in
// `written`), or why it failed, having removed the new file again. When only
// flushing the folder failed, the new content is in place: `caution` says so.
std::string ReplaceFileIn(int folder, const std::string& name, const std::filesystem::path& shown,
                          std::string_view bytes, mode_t mode, FileIdentity* written = nullptr,
                          std::string* caution = nullptr);
// Writes `bytes` as a new file `name` that must not exist yet; nothing is
// ever replaced. Returns an empty string, or why it failed.
std::string CreateFileIn(int folder, const std::string& name, const std::filesystem::path& shown,
                         std::string_view bytes, mode_t mode);

// The mode a new file gets under the process's file creation mask.
mode_t NewFileMode(mode_t requested);

// The host calls that writing a file makes, through which tests inject
// failures (a failing write, flush or rename, a full disk). The process's
// real calls unless a test replaced them.
struct FileCalls {
    int (*openat)(int folder, const char* name, int flags, mode_t mode);
    ssize_t (*write)(int descriptor, const void* bytes, size_t count);
    int (*fsync)(int descriptor);
    int (*fchmod)(int descriptor, mode_t mode);
    int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
};
FileCalls& HostFileCalls();

}  // namespace ppc::registry
