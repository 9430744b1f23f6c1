// Device paths ("\Windows\x.txt") resolved in the device's root folder once,
// and acted on through descriptors.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "kernel/descriptor.h"

namespace ppc::kernel {

// An entry of the device's file system, held by the open folder that holds
// it and its name there. Each folder on the way was opened from the one
// before it, from the device root down, and none through a symbolic link:
// whatever another program renames or swaps meanwhile, the entry stays
// where the path led when it was resolved, inside the device.
struct DeviceEntry {
    Descriptor folder;  // the folder holding the entry; not valid when the path did not resolve
    // The entry's host name in the folder: as the folder spells it when a
    // name matches without regard to case, else as the path gives it; "."
    // for the root itself. Never a link's target, never "..", never with a
    // separator.
    std::string name;
    // Where it is, for messages and names shown alone: opening it would walk
    // the path again, through whatever is there by then.
    std::filesystem::path shown;
    // Why the path did not resolve, as the host's error: EINVAL for a path
    // that would leave the device (".." , a drive, NUL), ELOOP for a folder on
    // the way that is a symbolic link, ENOENT, ENOTDIR, EACCES… as the host
    // said for a folder on the way.
    int error = 0;

    bool Resolved() const { return folder.valid(); }
    // The entry opened with `flags`, never through a link at its name
    // (O_NOFOLLOW and O_CLOEXEC are added); not valid with errno set.
    Descriptor Open(int flags, mode_t mode = 0) const;
    // Its status, of a link itself rather than what it points to; false
    // with errno set.
    bool Status(struct stat& status) const;
    // The entry by a name that reaches it through the folder's descriptor
    // ("/proc/self/fd/N/name"), for a library that only takes names: valid
    // while the folder stays open.
    std::string NameThroughFolder() const;
};

// Whether resolving makes the folders on the way that do not exist yet.
enum class MissingFolders { Leave, Create };

// Resolves a device path ("\Windows\x.txt", "\pim.vol", "/Temp/n"): each
// component matches an existing name without regard to case (an exact
// match first), and a component that matches nothing is taken as given.
DeviceEntry ResolveDevicePath(std::u16string_view devicePath, MissingFolders missing = MissingFolders::Leave);

// Why a path did not resolve, in words ("leaves the device folder").
std::string ResolveFailureText(int error);

// Whether the symbolic link that is the entry leads out of the device
// folder, judged by its text alone: for telling a user what it is, never
// for deciding to follow it.
bool LinkLeadsOutOfDevice(const DeviceEntry& entry);

}  // namespace ppc::kernel
