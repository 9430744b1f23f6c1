// Programs on one device find each other through a folder of window lists,
// one file per running process, and reach each other through an abstract
// Unix datagram socket per process. A list whose process has gone is stale:
// its socket no longer answers, and the file is removed when found.
#include "windows/instances.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "kernel/device.h"
#include "windows/device_state.h"
#include "windows/window.h"
#include "windows/program_request.h"

namespace ppc::windows {


namespace {

uint64_t RootHash() {
    std::string root = kernel::DeviceRoot().string();
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : root) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

std::filesystem::path ListFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path base = runtime && *runtime ? runtime : std::filesystem::temp_directory_path();
    char name[64];
    std::snprintf(name, sizeof name, "ppc-device-%u-%016llx", unsigned(getuid()), (unsigned long long)RootHash());
    std::filesystem::path folder = base / name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

sockaddr_un SocketAddress(uint32_t pid, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    char name[80];
    int written = std::snprintf(name, sizeof name, "ppc-%016llx-%u", (unsigned long long)RootHash(), pid);
    // Abstract names start with a zero byte and need no file.
    std::memcpy(address.sun_path + 1, name, size_t(written));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(written));
    return address;
}

uint32_t ProcessOf(HWND handle) { return uint32_t(reinterpret_cast<uintptr_t>(handle) >> 32); }

bool ProcessAnswers(uint32_t pid) {
    int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    socklen_t length;
    sockaddr_un address = SocketAddress(pid, length);
    bool answers = connect(probe, reinterpret_cast<sockaddr*>(&address), length) == 0;
    close(probe);
    return answers;
}

struct ForeignWindow {
    HWND handle;
    std::u16string className;
    std::u16string title;
};

std::vector<ForeignWindow> ReadForeignWindows() {
    std::vector<ForeignWindow> found;
    std::error_code error;
    uint32_t own = uint32_t(getpid());
    for (const auto& entry : std::filesystem::directory_iterator(ListFolder(), error)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        uint32_t pid = uint32_t(std::strtoul(name.c_str(), nullptr, 10));
        if (pid == own) continue;
        if (!ProcessAnswers(pid)) {
            std::filesystem::remove(entry.path(), error);
            continue;
        }
        std::ifstream file(entry.path());
        std::string line;
        while (std::getline(file, line)) {
            size_t first = line.find('\t');
            size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
            if (second == std::string::npos) continue;
            uintptr_t value = uintptr_t(std::strtoull(line.substr(0, first).c_str(), nullptr, 16));
            found.push_back(ForeignWindow{reinterpret_cast<HWND>(value),
                                          kernel::ToUtf16(line.substr(first + 1, second - first - 1)),
                                          kernel::ToUtf16(line.substr(second + 1))});
        }
    }
    return found;
}

std::mutex requestsLock;
std::vector<ProgramRequest> requests;
std::atomic<bool> requestsWaiting{false};

}  // namespace

void PublishTopLevelWindows() {
    std::ostringstream list;
    for (HWND handle : TopLevelWindows()) {
        Window* window = FindWindowObject(handle);
        if (!window) continue;
        std::string title = kernel::ToUtf8(window->title);
        for (char& character : title)
            if (character == '\t' || character == '\n') character = ' ';
        list << std::hex << reinterpret_cast<uintptr_t>(handle) << '\t' << kernel::ToUtf8(window->windowClass->name) << '\t'
             << title << '\n';
    }
    std::filesystem::path folder = ListFolder();
    std::filesystem::path file = folder / std::to_string(getpid());
    std::filesystem::path temporary = folder / (std::to_string(getpid()) + ".new");
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << list.str();
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
}

void WithdrawTopLevelWindows() {
    std::error_code error;
    std::filesystem::remove(ListFolder() / std::to_string(getpid()), error);
}

bool IsForeignHandle(HWND handle) {
    uint32_t pid = ProcessOf(handle);
    return pid != 0 && pid != uint32_t(getpid());
}

HWND FindForeignWindow(LPCWSTR className, LPCWSTR title) {
    for (const ForeignWindow& window : ReadForeignWindows()) {
        if (className && !IS_INTRESOURCE(className) && _wcsicmp(window.className.c_str(), className) != 0) continue;
        if (title && window.title != std::u16string_view(title)) continue;
        return window.handle;
    }
    return nullptr;
}

bool DescribeForeignWindow(HWND handle, std::u16string& className, std::u16string& title) {
    if (!IsForeignHandle(handle)) return false;
    for (const ForeignWindow& window : ReadForeignWindows())
        if (window.handle == handle) {
            className = window.className;
            title = window.title;
            return true;
        }
    return false;
}

bool ForeignWindowExists(HWND handle) {
    if (!IsForeignHandle(handle)) return false;
    for (const ForeignWindow& window : ReadForeignWindows())
        if (window.handle == handle) return true;
    return false;
}

bool SendProgramRequest(const ProgramRequest& request) {
    if (!ForeignWindowExists(request.window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sender < 0) return false;
    socklen_t length;
    sockaddr_un address = SocketAddress(ProcessOf(request.window), length);
    std::vector<uint8_t> bytes = EncodeRequest(request);
    bool sent = sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), length) ==
                ssize_t(bytes.size());
    close(sender);
    return sent;
}

void StartInstanceListener() {
    int listener = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return;
    socklen_t length;
    sockaddr_un address = SocketAddress(uint32_t(getpid()), length);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        kernel::Warn("cannot listen for other programs on this device; they will not find this one");
        close(listener);
        return;
    }
    std::thread([listener] {
        uint8_t buffer[128];
        for (;;) {
            ssize_t size = recv(listener, buffer, sizeof buffer, 0);
            if (size <= 0) continue;
            std::optional<ProgramRequest> request = DecodeRequest(std::span<const uint8_t>(buffer, size_t(size)));
            if (!request) continue;
            {
                std::lock_guard guard(requestsLock);
                requests.push_back(*request);
            }
            requestsWaiting = true;
            if (auto& display = Device().display) display->Wake();
        }
    }).detach();
}

void ServeForeignRequests() {
    if (!requestsWaiting.exchange(false)) return;
    std::vector<ProgramRequest> pending;
    {
        std::lock_guard guard(requestsLock);
        pending.swap(requests);
    }
    for (const ProgramRequest& request : pending) DispatchProgramRequest(request);
}

}  // namespace ppc::windows
