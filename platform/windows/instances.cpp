// Programs on one device find each other through the user's private runtime
// folder, which holds one window list per running process, and reach each
// other through the kernel's channel between programs, which hears only
// programs of the same user. A list whose process has gone is stale: its
// socket no longer answers, and the file is removed when found.
#include "windows/instances.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"
#include "kernel/process_channel.h"
#include "kernel/runtime_folder.h"
#include "windows/device_state.h"
#include "windows/window.h"
#include "windows/program_request.h"

namespace ppc::windows {


namespace {

// A handle carries its process id in the upper 32 bits: 0x4D200000007 belongs to process 0x4D2,
// which is 1234.
uint32_t ProcessOf(HWND handle) { return uint32_t(reinterpret_cast<uintptr_t>(handle) >> 32); }

struct ForeignWindow {
    HWND handle;
    std::u16string className;
    std::u16string title;
};

// Reads the lists anew on each call, so the result is a snapshot and a window in it may be gone a
// moment later.
std::vector<ForeignWindow> ReadForeignWindows() {
    std::vector<ForeignWindow> found;
    uint32_t own = uint32_t(getpid());
    for (const std::string& name : kernel::RuntimeFileNames()) {
        // Lists are named by process id alone, so any name with a character other than a digit is
        // some other file and is left alone.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        uint32_t pid = uint32_t(std::strtoul(name.c_str(), nullptr, 10));
        if (pid == own) continue;
        if (!kernel::ProgramListens(pid)) {
            kernel::RemoveRuntimeFile(name);
            continue;
        }
        std::istringstream file(kernel::ReadRuntimeFile(name).value_or(std::string()));
        std::string line;
        while (std::getline(file, line)) {
            // A line holds the handle in hexadecimal, the class name and the title, parted by
            // tabs. In "4d200000007\tEdit\tNotes" the tabs are at 11 and 16, so the class name is
            // the 4 characters from 12. Lines with fewer than two tabs are skipped.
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

// Set when this process's top-level windows change; the list is written once
// the thread has done what it was doing, not at each change of a start.
std::atomic<bool> listChanged{false};
// Whether this process's list is in the runtime folder, so that it is
// removed once.
std::atomic<bool> listWritten{false};

// The listener thread fills `requests` and ServeForeignRequests empties it, both under the lock.
// The atomic flag lets the message loop ask on every turn whether anything came without taking the
// lock.
std::mutex requestsLock;
std::vector<ProgramRequest> requests;
std::atomic<bool> requestsWaiting{false};

}  // namespace

void TopLevelWindowsChanged() { listChanged.store(true, std::memory_order_relaxed); }

void PublishChangedTopLevelWindows() {
    if (!listChanged.exchange(false, std::memory_order_relaxed)) return;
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
    // No windows and no list read alike: a program that has closed its last
    // window writes nothing more.
    if (list.view().empty())
        WithdrawTopLevelWindows();
    else if (kernel::ReplaceRuntimeFile(std::to_string(getpid()), list.str()))
        listWritten.store(true, std::memory_order_relaxed);
}

void WithdrawTopLevelWindows() {
    listChanged.store(false, std::memory_order_relaxed);
    if (listWritten.exchange(false, std::memory_order_relaxed)) kernel::RemoveRuntimeFile(std::to_string(getpid()));
}

// An upper half of zero names no process, so null and small special handles are not foreign.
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

// The two strings are written only on success.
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

// The window is checked against the current lists before sending, and the receiving process is
// taken from the handle itself.
bool SendProgramRequest(const ProgramRequest& request) {
    if (!ForeignWindowExists(request.window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    std::vector<uint8_t> bytes = EncodeRequest(request);
    return kernel::SendToProgram(ProcessOf(request.window),
                                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

int listener = -1;
std::atomic<bool> listening{false};
std::once_flag listenerStarted;

// A request as it came, kept for the message loop.
void Take(const std::string& message) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    if (std::optional<ProgramRequest> request = DecodeRequest(bytes)) {
        std::lock_guard guard(requestsLock);
        requests.emplace_back(std::move(*request));
        requestsWaiting = true;
    }
}

}  // namespace

void StartInstanceListener() {
    std::string problem;
    listener = kernel::ListenForPrograms(problem);
    if (listener < 0) {
        kernel::Warn("cannot listen for other programs on this device (" + problem +
                     "); they will not find this one");
    }
}

void ListenBeforeWaiting() {
    // Until a thread of the program first sleeps, its message loop takes the
    // requests off the socket at each turn; from then on a thread of its own
    // takes them as they come, so that a sender never waits on a full socket
    // while the program sleeps or works. A program that starts and ends
    // without sleeping never makes the thread.
    if (listener < 0) return;
    std::call_once(listenerStarted, [] {
        listening = true;
        std::thread([] {
            for (;;) {
                // Only this user's programs are heard: the socket's name is open to all.
                std::optional<std::string> message = kernel::ReceiveFromProgram(listener, 128);
                if (!message || message->empty()) continue;
                Take(*message);
                if (auto& display = Device().display) display->Wake();
            }
        }).detach();
    });
}

void ServeForeignRequests() {
    if (listener >= 0 && !listening)
        while (std::optional<std::string> message = kernel::ReceiveFromProgram(listener, 128, false))
            if (!message->empty()) Take(*message);
    if (!requestsWaiting.exchange(false)) return;
    std::vector<ProgramRequest> pending;
    {
        std::lock_guard guard(requestsLock);
        pending.swap(requests);
    }
    for (const ProgramRequest& request : pending) DispatchProgramRequest(request);
}

}  // namespace ppc::windows
