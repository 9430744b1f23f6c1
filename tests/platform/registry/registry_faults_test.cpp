// The registry writer under injected I/O failures: a failing create, write,
// flush, mode change or rename, and a disk that fills up, at every step of a
// save. Afterwards the file holds the old or the new registry, whole; the
// call's result says which; nothing else is lost and nothing is left behind.
#include <cerrno>
#include <cstring>
#include <fstream>

#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "registry/atomic_file.h"
#include "registry/registry_encoding.h"
#include "registry/registry_text.h"
#include "registry_fixture.h"

namespace {

using ppc::registry::FileCalls;
using ppc::registry::HostFileCalls;

// Which call fails, and how.
struct Fault {
    int failingCall = -1;  // counted from 0 over every call; -1: none
    int error = 0;
    // A disk that fills up: writes stop with ENOSPC after this many bytes.
    long long diskRoom = -1;
};

Fault fault;
int calls = 0;
long long written = 0;
const FileCalls real = HostFileCalls();

bool Fails() { return calls++ == fault.failingCall; }

int FaultyOpenAt(int folder, const char* name, int flags, mode_t mode) {
    if (Fails()) return errno = fault.error, -1;
    return real.openat(folder, name, flags, mode);
}
ssize_t FaultyWrite(int descriptor, const void* bytes, size_t count) {
    if (Fails()) return errno = fault.error, -1;
    if (fault.diskRoom >= 0) {
        const long long room = fault.diskRoom - written;
        if (room <= 0) return errno = ENOSPC, -1;
        count = std::min<size_t>(count, size_t(room));
    }
    const ssize_t result = real.write(descriptor, bytes, count);
    if (result > 0) written += result;
    return result;
}
int FaultyFsync(int descriptor) {
    if (Fails()) return errno = fault.error, -1;
    return real.fsync(descriptor);
}
int FaultyFchmod(int descriptor, mode_t mode) {
    if (Fails()) return errno = fault.error, -1;
    return real.fchmod(descriptor, mode);
}
int FaultyRenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
    if (Fails()) return errno = fault.error, -1;
    return real.renameat(fromFolder, from, toFolder, to);
}

// Injects `injected` for the life of the object.
class Injection {
public:
    explicit Injection(Fault injected) {
        fault = injected;
        calls = 0;
        written = 0;
        HostFileCalls() = FileCalls{FaultyOpenAt, FaultyWrite, FaultyFsync, FaultyFchmod, FaultyRenameAt};
    }
    ~Injection() { HostFileCalls() = real; }
    int Calls() const { return calls; }
};

class RegistryFaultsTest : public ppc::testing::RegistryFixture {
protected:
    // A device of its own for each round, so that each failure's message is
    // new (each cause is said once per process).
    std::filesystem::path NewDevice() {
        const auto device = root / ("device" + std::to_string(round_++));
        ppc::kernel::SetDeviceRoot(device);
        return device;
    }

    // The registry's content as a plain text of keys and values.
    std::string Content(const std::filesystem::path& device) const {
        const auto decoded = ppc::registry::DecodeRegistryBytes(ReadFileBytes(device / "registry.reg"));
        const auto parsed = ppc::registry::ParseRegistryText(decoded.text);
        if (decoded.lossy || !parsed.unreadable.empty()) return "damaged";
        return ppc::kernel::ToUtf8(ppc::registry::FormatRegistryText(parsed.tree));
    }

    int round_ = 0;
};

LONG SetValues(const char16_t* text) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Faults", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return -1;
    const auto bytes = ppc::testing::Bytes(text);
    const LONG result = RegSetValueEx(key, u"Changed", 0, REG_SZ, bytes.data(), DWORD(bytes.size()));
    RegCloseKey(key);
    return result;
}

// A registry of a few keys, one of whose values each round changes; with
// `damaged`, a line that cannot be read makes the save keep a copy aside.
void Prepare(const std::filesystem::path& device, bool damaged) {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Faults]\r\n"
                       "\"Changed\"=\"old\"\r\n\"Kept\"=dword:00000007\r\n";
    if (damaged) text += "not a line of the registry\r\n";
    for (int key = 0; key < 20; ++key) {
        text += "\r\n[HKEY_LOCAL_MACHINE\\Software\\Other" + std::to_string(key) + "]\r\n\"Value\"=hex:01,02,03\r\n";
    }
    std::ofstream(device / "registry.reg", std::ios::binary) << text;
}

TEST_F(RegistryFaultsTest, EveryFailingStepLeavesTheOldOrTheNewRegistryAndSaysWhich) {
    int injected = 0;
    for (const bool damaged : {false, true}) {
        // A clean run: the content before and after, and how many calls a save makes.
        const auto clean = NewDevice();
        Prepare(clean, damaged);
        int steps = 0;
        ::testing::internal::CaptureStderr();
        {
            Injection none(Fault{});
            ASSERT_EQ(SetValues(u"new"), ERROR_SUCCESS);
            steps = none.Calls();
        }
        ::testing::internal::GetCapturedStderr();
        const std::string newContent = Content(clean);
        ASSERT_GE(steps, damaged ? 10 : 5);

        std::vector<Fault> faults;
        for (int step = 0; step < steps; ++step) {
            for (const int error : {EIO, ENOSPC, EACCES}) faults.push_back(Fault{step, error, -1});
        }
        for (const long long room : {0LL, 1LL, 100LL, 1000LL, 2000LL, 3000LL}) faults.push_back(Fault{-1, 0, room});

        for (const Fault& each : faults) {
            const auto device = NewDevice();
            Prepare(device, damaged);
            const std::string original = ReadFileBytes(device / "registry.reg");
            ::testing::internal::CaptureStderr();
            LONG result;
            {
                Injection injection(each);
                result = SetValues(u"new");
            }
            const std::string warnings = ::testing::internal::GetCapturedStderr();
            ++injected;
            const std::string where = "call " + std::to_string(each.failingCall) + " error " +
                                      std::to_string(each.error) + " room " + std::to_string(each.diskRoom) +
                                      (damaged ? " damaged" : "");
            const std::string content = Content(device);
            if (result == ERROR_SUCCESS) {
                EXPECT_EQ(content, newContent) << where;
            } else {
                // The file is the one that was there, byte for byte.
                EXPECT_EQ(ReadFileBytes(device / "registry.reg"), original) << where;
                EXPECT_NE(warnings.find("the registry change is not saved: "), std::string::npos) << where << warnings;
            }
            // What the process reads agrees with the file.
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Faults", 0, KEY_READ, &key), ERROR_SUCCESS) << where;
            EXPECT_EQ(Query(key, u"Changed"), ppc::testing::Bytes(result == ERROR_SUCCESS ? u"new" : u"old")) << where;
            RegCloseKey(key);
            // Nothing left behind but the registry, its lock and a whole copy put aside.
            for (const auto& entry : std::filesystem::directory_iterator(device)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("registry.reg.unreadable")) {
                    EXPECT_EQ(ReadFileBytes(entry.path()), original) << where;
                } else {
                    EXPECT_TRUE(name == "registry.reg" || name == "registry.lock") << where << ": " << name;
                }
            }
        }
    }
    std::printf("injected %d failures into registry saves\n", injected);
}

}  // namespace
