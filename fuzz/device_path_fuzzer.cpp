// libFuzzer target: device paths as programs name files ("\Windows\x.txt"),
// read as UTF-16, resolved over a device folder that holds folders, a file
// and links: one that stays inside and some that lead out (to a host folder,
// to the folder above, to a missing file outside, to itself). A path that
// resolves is held by a folder inside the device folder, reached through no
// link (the folder is the one its names spell), by a plain name.
#include <limits.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/device_path.h"
#include "kernel/device_root.h"

namespace {

namespace fs = std::filesystem;

fs::path folder;       // holds the device folder and the file outside it
fs::path root;         // the device folder
fs::path realRoot;     // the same with its links resolved

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string name = (fs::temp_directory_path() / "device-path-fuzzer-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    folder = name;
    std::atexit(RemoveFolder);
    root = folder / "device";
    fs::create_directories(root / "Windows" / "Fonts");
    fs::create_directories(root / "My Documents");
    std::ofstream(root / "My Documents" / "Notes.txt") << "note\n";
    std::ofstream(root / "pim.vol") << "store\n";
    fs::create_directory_symlink("Windows", root / "inside");
    fs::create_directory_symlink("/etc", root / "outside");
    fs::create_directory_symlink("..", root / "up");
    fs::create_symlink("../escaped.txt", root / "dangling");
    fs::create_symlink("loop", root / "loop");
    ppc::kernel::SetDeviceRoot(root);
    realRoot = fs::canonical(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string devicePath(size / 2, u'\0');
    std::memcpy(devicePath.data(), data, devicePath.size() * 2);
    const ppc::kernel::DeviceEntry entry = ppc::kernel::ResolveDevicePath(devicePath);
    if (!entry.Resolved()) return 0;
    const std::string& name = entry.name;
    if (name.empty() || name == ".." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
        std::abort();
    }
    if (name == "." && entry.shown != root) std::abort();
    // Where the folder's descriptor really is: the folder its names spell,
    // which a link followed on the way would have made another.
    char real[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(entry.folder.get());
    const ssize_t length = ::readlink(link.c_str(), real, sizeof real - 1);
    if (length <= 0) std::abort();
    const fs::path folderReal(std::string(real, size_t(length)));
    const fs::path spelled = name == "." ? root : entry.shown.parent_path();
    if (folderReal != realRoot / spelled.lexically_relative(root) &&
        !(spelled == root && folderReal == realRoot)) {
        std::abort();
    }
    return 0;
}
