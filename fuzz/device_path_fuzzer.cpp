// libFuzzer target: device paths as programs name files ("\Windows\x.txt"),
// read as UTF-16, over a device folder that holds folders, a file and links:
// one that stays inside and some that lead out (to a host folder, to the
// folder above, to a missing file outside, to itself). A path that maps
// stays inside the device folder, lexically and where its links lead.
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
// The links of the device folder that lead out of it.
constexpr const char* kLinksOut[] = {"outside", "up", "dangling", "loop"};

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

bool Within(const fs::path& path, const fs::path& base) {
    const fs::path relative = path.lexically_relative(base);
    if (relative.empty()) return false;
    for (const fs::path& part : relative) {
        if (part == "..") return false;
    }
    return true;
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
    const std::optional<fs::path> host = ppc::kernel::MapDevicePath(devicePath);
    if (!host) return 0;
    if (*host != root && !Within(*host, root)) std::abort();
    const fs::path relative = host->lexically_relative(root);
    for (const char* link : kLinksOut) {
        if (!relative.empty() && *relative.begin() == link) std::abort();
    }
    std::error_code error;
    const fs::path real = fs::weakly_canonical(*host, error);
    if (!error && real != realRoot && !Within(real, realRoot)) std::abort();
    return 0;
}
