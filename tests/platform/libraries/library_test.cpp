// Device libraries: found by name in the device's folders, their exports by
// name, decorated name and ordinal, their own resources, unloading and stale
// handles, the core module, and files that are no library.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "device_test.h"
#include "kernel/device_search.h"
#include "kernel/unicode_text.h"
#include "library_ids.h"
#include "resources/module.h"
#include "trace_reader.h"
#include "windows.h"
#include "program.h"

namespace ppc::testing {
namespace {

// The test library as the loader trace and GetModuleHandle name it.
constexpr char16_t kLibrary[] = u"\\Windows\\test_library.dll";

// Creates the folders it needs and replaces what the file held. The stream is a temporary, so the
// bytes are written out and the file closed on return.
void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Whether the host has the file mapped into this process.
bool Mapped(const std::filesystem::path& file) {
    // Linux lists each mapping with the resolved path of its file, so the path is made canonical
    // before the search. canonical throws for a missing path: the file must still exist when this
    // is asked.
    const std::string maps = ReadWholeFile("/proc/self/maps");
    return maps.find(std::filesystem::canonical(file).string()) != std::string::npos;
}

LRESULT CALLBACK PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

class LibraryTest : public DeviceTest {
protected:
    // The base fixture is set up before anything is written below root. Each test then starts with
    // the library installed in the device's Windows folder but not loaded.
    void SetUp() override {
        DeviceTest::SetUp();
        Install(TEST_LIBRARY_PATH, "Windows/test_library.dll");
    }

    // Copies the built file instead of linking to it, so a test can change or remove the installed
    // one and leave the build's output alone.
    std::filesystem::path Install(const std::string& hostFile, const std::string& devicePath) {
        std::filesystem::path target = root / devicePath;
        Write(target, ReadWholeFile(hostFile));
        return target;
    }

    // A failed LoadString gives length 0 and so an empty string, which is why the tests compare
    // with u"" for a string that can't be found. Texts must fit in 64 units with their terminator.
    std::u16string String(HINSTANCE module, UINT id) {
        WCHAR buffer[64] = {};
        int length = LoadString(module, id, buffer, 64);
        return std::u16string(buffer, size_t(length));
    }

    // The window is made visible so that it becomes the foreground window, which the core module
    // test relies on.
    HWND MakeWindow() {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = PlainProcedure;
        windowClass.lpszClassName = u"LibraryTestWindow";
        RegisterClass(&windowClass);
        return CreateWindow(u"LibraryTestWindow", u"front", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                            nullptr);
    }

    TraceReader trace;
};

// By ordinal: MAKEINTRESOURCE(n), a number in the low word of the name.
LPCWSTR Ordinal(WORD number) { return MAKEINTRESOURCE(number); }

// An export as the function it is.
template <typename Function>
Function As(FARPROC found) {
    // The step through void (*)() is the usual way to cast between function types without a
    // compiler warning. Function must be the export's true signature, as a call through any other
    // is undefined.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

TEST_F(LibraryTest, ExportsAreFoundByTheirExactNameOrTheirOrdinal) {
    HMODULE library = LoadLibrary(u"test_library.dll");
    ASSERT_NE(library, nullptr) << GetLastError();
    // Each export returns its own number, so the result tells which function was found and not
    // just that one was. Zero is kept for "not found", so an export returning 0 can't have a row
    // here.
    struct Case {
        const char* what;
        LPCWSTR name;
        int result;  // what the export returns; 0: not found
    };
    // The ordinals are checked against the names: 1 gives 5 like PlainExport, 8 gives 1 like the
    // first decorated name, and 2 gives 2 like the second, which took the lowest free number.
    const Case cases[] = {
        {"a plain name", u"PlainExport", 5},
        {"the first decorated name", u"?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z", 1},
        {"the second decorated name", u"?PowerMacro@@YAPA_WPB_WPAJPAUHWND__@@@Z", 2},
        {"ordinal 1", Ordinal(1), 5},
        {"ordinal 8", Ordinal(8), 1},
        {"the next free ordinal, 2", Ordinal(2), 2},
        {"ordinal 40, exported by number only", Ordinal(40), 40},
        {"the name of an export by number only", u"OrdinalOnly", 0},
        {"a name in other case", u"plainexport", 0},
        {"a decorated name cut short", u"?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@", 0},
        {"the host's name of the function", u"FirstDecorated", 0},
        {"a name beyond ASCII", u"PlainExport\u00e9", 0},
        {"an unused ordinal", Ordinal(41), 0},
        {"ordinal 0", Ordinal(0), 0},
    };
    for (const Case& test : cases) {
        // Cleared for each row, so an error left by the row before can't pass for this one's.
        SetLastError(0);
        FARPROC found = GetProcAddress(library, test.name);
        if (test.result == 0) {
            EXPECT_EQ(found, nullptr) << test.what;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND)) << test.what;
        } else {
            // ASSERT and not EXPECT, because the next line calls through the pointer.
            ASSERT_NE(found, nullptr) << test.what;
            EXPECT_EQ(As<int (*)()>(found)(), test.result) << test.what;
        }
    }
    EXPECT_TRUE(FreeLibrary(library));
}

TEST_F(LibraryTest, ABareNameIsLookedForInTheProgramsFolderThenInWindows) {
    using Paths = std::vector<std::u16string>;
    // The order of the list is the order of the search. The other calls cover its edges: no
    // program folder leaves only Windows, a program in Windows gets that folder once and not
    // twice, and a name with a path gives just that path.
    EXPECT_EQ(kernel::DeviceSearchPaths(u"PITools.dll", u"\\Program Files\\Informant"),
              (Paths{u"\\Program Files\\Informant\\PITools.dll", u"\\Windows\\PITools.dll"}));
    EXPECT_EQ(kernel::DeviceSearchPaths(u"PITools.dll", std::nullopt), (Paths{u"\\Windows\\PITools.dll"}));
    EXPECT_EQ(kernel::DeviceSearchPaths(u"PITools.dll", u"\\Windows"), (Paths{u"\\Windows\\PITools.dll"}));
    EXPECT_EQ(kernel::DeviceSearchPaths(u"\\Storage\\PITools.dll", u"\\Program Files\\Informant"),
              (Paths{u"\\Storage\\PITools.dll"}));
    // This test program runs from outside the device.
    EXPECT_EQ(kernel::ProgramDeviceFolder(), std::nullopt);

    HMODULE bare = LoadLibrary(u"TEST_LIBRARY");
    EXPECT_NE(bare, nullptr) << "a bare name without an extension, in another case";
    // The same handle comes back, but this is a second load and needs a free of its own.
    EXPECT_EQ(LoadLibrary(kLibrary), bare) << "a path gives the same library";
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(u"\\Other\\test_library.dll"), nullptr) << "a path is looked for there only";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // Two loads succeeded, so two frees are due. The failed one from \Other adds nothing to the
    // count.
    EXPECT_TRUE(FreeLibrary(bare));
    EXPECT_TRUE(FreeLibrary(bare));
}

TEST_F(LibraryTest, StringsComeFromTheTableOfTheModuleAsked) {
    HMODULE library = LoadLibrary(u"test_library.dll");
    ASSERT_NE(library, nullptr);
    // Both modules have a string under the same id with different text, so a lookup in the wrong
    // table shows at once. A null module stands for the program.
    EXPECT_EQ(String(library, IDS_SHARED), u"from the library");
    EXPECT_EQ(String(nullptr, IDS_SHARED), u"from the program");
    EXPECT_EQ(String(GetModuleHandle(nullptr), IDS_SHARED), u"from the program");
    EXPECT_EQ(String(library, IDS_LIBRARY_ONLY), u"only in the library");
    EXPECT_EQ(String(nullptr, IDS_LIBRARY_ONLY), u"");
    EXPECT_EQ(GetModuleHandle(u"test_library.dll"), library);

    // The library's own call, through its own handle.
    auto loadOwnString = As<int (*)(UINT, LPWSTR, int)>(GetProcAddress(library, u"LoadOwnString"));
    ASSERT_NE(loadOwnString, nullptr);
    WCHAR buffer[64] = {};
    // 16 is the length of "from the library" without its terminator.
    EXPECT_EQ(loadOwnString(IDS_SHARED, buffer, 64), 16);
    EXPECT_EQ(std::u16string(buffer), u"from the library");

    // The string table block as a resource of the library.
    HRSRC block = FindResource(library, MAKEINTRESOURCE(IDS_SHARED / 16 + 1), RT_STRING);
    // Strings are stored in blocks of 16, numbered from 1, and a block is found as a resource by
    // that number. Id 100, for example, would be in block 100 / 16 + 1 = 7.
    ASSERT_NE(block, nullptr);
    EXPECT_GT(SizeofResource(library, block), 0u);
    EXPECT_NE(LockResource(LoadResource(library, block)), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
}

TEST_F(LibraryTest, TheLibrarysCallsReachTheProgramsLayerAndItShowsNothingButItsTable) {
    HMODULE library = LoadLibrary(u"test_library.dll");
    ASSERT_NE(library, nullptr);
    auto setError = As<void (*)(DWORD)>(GetProcAddress(library, u"SetErrorInProgram"));
    ASSERT_NE(setError, nullptr);
    // An arbitrary number that the program then reads back through its own GetLastError. Had the
    // library its own copy of the layer, the number would stay in that copy.
    setError(4321);
    EXPECT_EQ(GetLastError(), 4321u) << "the library set the program's last error, not a copy's";

    // The host's own view of the file: the table is its one symbol.
    void* host = dlopen((root / "Windows/test_library.dll").c_str(), RTLD_LAZY | RTLD_NOLOAD);
    // With RTLD_NOLOAD, dlopen gives a handle only if the file is already loaded, so a non-null
    // result proves which file LoadLibrary used. It also takes a reference, which dlclose gives
    // back below.
    ASSERT_NE(host, nullptr) << "the loaded library is the installed file";
    EXPECT_NE(dlsym(host, "ppc_device_library"), nullptr);
    EXPECT_EQ(dlsym(host, "PlainExport"), nullptr) << "exports are found through the table only";
    Dl_info layer{};
    // dladdr gives the name under which the host knows SetLastError, so the test needn't spell out
    // the compiler's decorated form.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&SetLastError), &layer), 0);
    // The name is null when no visible symbol matches the address, and dlsym below needs a real
    // one.
    ASSERT_NE(layer.dli_sname, nullptr) << "the program shows the layer's calls";
    EXPECT_EQ(dlsym(host, layer.dli_sname), nullptr) << "the library carries no copy of " << layer.dli_sname;
    dlclose(host);
    EXPECT_TRUE(FreeLibrary(library));
}

TEST_F(LibraryTest, TheLastFreeUnloadsAndLeavesItsHandlesStale) {
    const std::filesystem::path file = root / "Windows/test_library.dll";
    HMODULE library = LoadLibrary(u"test_library.dll");
    ASSERT_NE(library, nullptr);
    // The count is now two, which the two frees below take down one at a time.
    EXPECT_EQ(LoadLibrary(u"test_library.dll"), library) << "a second load counts";
    // Accelerators, menu and icon are taken while the library is loaded, to see later that their
    // handles end with it.
    HACCEL accelerators = LoadAccelerators(library, MAKEINTRESOURCE(IDR_LIBRARY_ACCELERATORS));
    HMENU menu = LoadMenu(library, MAKEINTRESOURCE(IDR_LIBRARY_MENU));
    HICON icon = LoadIcon(library, MAKEINTRESOURCE(IDI_LIBRARY));
    ASSERT_NE(accelerators, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadMenu(library, MAKEINTRESOURCE(IDR_LIBRARY_MENU)), menu) << "kept while loaded";

    EXPECT_TRUE(FreeLibrary(library));
    // The first free only lowers the count: the file stays mapped and its strings can still be
    // read through the same handle.
    EXPECT_TRUE(Mapped(file)) << "one load is left";
    EXPECT_EQ(String(library, IDS_SHARED), u"from the library");

    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(Mapped(file)) << "unloaded at zero";
    // The error is cleared before each call, since all of them should leave the same code and an
    // earlier one would hide a call that sets none.
    SetLastError(0);
    EXPECT_EQ(String(library, IDS_SHARED), u"");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(library, u"PlainExport"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(library));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(FindResource(library, MAKEINTRESOURCE(1), RT_STRING), nullptr);
    EXPECT_EQ(GetModuleHandle(u"test_library.dll"), nullptr);
    // What was kept from its resources went with it.
    EXPECT_EQ(resources::AcceleratorEntries(accelerators), nullptr);
    EXPECT_EQ(resources::MenuItems(menu), nullptr);
    EXPECT_FALSE(DestroyIcon(icon));

    HMODULE again = LoadLibrary(u"test_library.dll");
    ASSERT_NE(again, nullptr);
    // The same file gets a new handle on reloading. If the old value were given out again, a stale
    // handle kept by the program would quietly come back to life.
    EXPECT_NE(again, library) << "a handle is never given out twice";
    EXPECT_EQ(String(again, IDS_SHARED), u"from the library");
    EXPECT_EQ(String(library, IDS_SHARED), u"") << "the old handle stays stale";
    HACCEL reloaded = LoadAccelerators(again, MAKEINTRESOURCE(IDR_LIBRARY_ACCELERATORS));
    // ASSERT, because the next line reads through the pointer.
    ASSERT_NE(resources::AcceleratorEntries(reloaded), nullptr);
    EXPECT_EQ(resources::AcceleratorEntries(reloaded)->size(), 1u);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(LibraryTest, TheCoreModuleIsAlwaysThereAndItsOrdinal1397GivesTheForegroundWindow) {
    HMODULE core = GetModuleHandle(u"coredll.dll");
    ASSERT_NE(core, nullptr) << "there before anyone loads it";
    for (LPCWSTR name : {u"coredll.dll", u"COREDLL", u"\\Windows\\coredll.dll"}) {
        // A name with or without extension, in another case or with its path gives the one core
        // module. These are three loads, which matters for the frees below.
        EXPECT_EQ(LoadLibrary(name), core) << kernel::ToUtf8(name);
    }
    auto foregroundWindow = As<HWND (*)()>(GetProcAddress(core, MAKEINTRESOURCE(1397)));
    ASSERT_NE(foregroundWindow, nullptr);
    // No window exists yet, so null is right. The same pointer gives the new window further down,
    // which shows that it asks afresh on each call.
    EXPECT_EQ(foregroundWindow(), nullptr);
    HWND window = MakeWindow();
    ASSERT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(foregroundWindow(), window);
    // Four frees against three loads: one more than a plain count would allow, and each must still
    // succeed.
    for (int load = 0; load < 4; ++load) EXPECT_TRUE(FreeLibrary(core));
    EXPECT_EQ(GetModuleHandle(u"coredll.dll"), core) << "it never goes";
    EXPECT_EQ(As<HWND (*)()>(GetProcAddress(core, MAKEINTRESOURCE(1397)))(), window);
}

TEST_F(LibraryTest, FilesThatAreNoLibraryGiveNullAndThePlatformsError) {
    const std::string library = ReadWholeFile(TEST_LIBRARY_PATH);
    std::string otherMachine = library;
    // Byte 18 is the low byte of e_machine in a little-endian file, after 16 bytes of
    // identification and 2 of type. The XOR always gives another value: 0x3E, x86-64, becomes
    // 0x41.
    otherMachine[18] = char(otherMachine[18] ^ 0x7F);  // e_machine
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& file)> make;  // at \Windows\bad.dll
        DWORD error;
    };
    // A good library placed next to the device's root and not in it, so the link row fails for
    // where it leads and not for what it leads to.
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + "-outside.dll");
    Write(outside, library);
    // The error tells the kinds apart: a file that is there but is no library gives a bad format,
    // while a folder or a link leading out counts as not found. A link within the device is denied
    // even though its target is a good library.
    const Case cases[] = {
        {"a missing file", [](const auto&) {}, ERROR_MOD_NOT_FOUND},
        {"an empty file", [](const auto& file) { Write(file, ""); }, ERROR_BAD_EXE_FORMAT},
        {"a text file", [](const auto& file) { Write(file, "LIBRARY bad\r\nEXPORTS\r\n"); }, ERROR_BAD_EXE_FORMAT},
        {"a library cut short", [&](const auto& file) { Write(file, library.substr(0, 2000)); }, ERROR_BAD_EXE_FORMAT},
        {"a library for another machine", [&](const auto& file) { Write(file, otherMachine); }, ERROR_BAD_EXE_FORMAT},
        {"a shared object that is no device library",
         [](const auto& file) { Write(file, ReadWholeFile(PLAIN_OBJECT_PATH)); }, ERROR_BAD_EXE_FORMAT},
        {"a program", [](const auto& file) { Write(file, ReadWholeFile(A_PROGRAM_PATH)); }, ERROR_BAD_EXE_FORMAT},
        {"a folder", [](const auto& file) { std::filesystem::create_directories(file); }, ERROR_MOD_NOT_FOUND},
        {"a link out of the device",
         [&](const auto& file) { std::filesystem::create_symlink(outside, file); }, ERROR_MOD_NOT_FOUND},
        {"a link inside the device",
         [&](const auto& file) { std::filesystem::create_symlink(root / "Windows/test_library.dll", file); },
         ERROR_ACCESS_DENIED},
    };
    for (const Case& test : cases) {
        const std::filesystem::path file = root / "Windows/bad.dll";
        // The row before may have left a file, a folder or a link here. remove_all clears each of
        // these and removes a link itself, not its target.
        std::filesystem::remove_all(file);
        test.make(file);
        SetLastError(0);
        EXPECT_EQ(LoadLibrary(u"bad.dll"), nullptr) << test.what;
        EXPECT_EQ(GetLastError(), test.error) << test.what;
    }
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(u"..\\outside.dll"), nullptr) << "a path out of the device";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibrary(u""), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // It lies outside root, so the test removes it itself.
    std::filesystem::remove(outside);
}

TEST_F(LibraryTest, ASharedObjectThatIsNoDeviceLibraryIsRefusedBeforeAnyOfItsCodeRuns) {
    const std::filesystem::path marker = root.parent_path() / (root.filename().string() + "-constructor-ran");
    // The fixture's constructor finds the path of its marker file in this variable, so it must be
    // set before the object is first loaded.
    ASSERT_EQ(setenv("PPC_TEST_CONSTRUCTOR_MARKER", marker.c_str(), 1), 0);
    // The fixture does run code as the host loads it.
    void* host = dlopen(CONSTRUCTOR_OBJECT_PATH, RTLD_NOW | RTLD_LOCAL);
    // A control: the host's plain load must run the constructor and leave the marker. Without
    // this, a missing marker later would prove nothing.
    ASSERT_NE(host, nullptr) << dlerror();
    dlclose(host);
    ASSERT_EQ(ReadWholeFile(marker), "constructor ran\n");
    // Removed so that a marker found later can only come from the LoadLibrary calls below.
    std::filesystem::remove(marker);

    // Beside the device, on its file system: the hard link's other name.
    const std::filesystem::path beside = root.parent_path() / (root.filename().string() + "-constructor.so");
    Write(beside, ReadWholeFile(CONSTRUCTOR_OBJECT_PATH));
    const std::filesystem::path file = root / "Windows/PITools.dll";
    const std::pair<const char*, std::function<void()>> installs[] = {
        {"a copy", [&] { Write(file, ReadWholeFile(CONSTRUCTOR_OBJECT_PATH)); }},
        {"a hard link", [&] { std::filesystem::create_hard_link(beside, file); }},
    };
    for (const auto& [what, install] : installs) {
        // Creating a hard link fails if the name is taken, so the copy of the first round has to
        // go first.
        std::filesystem::remove(file);
        install();
        // Twice, as Pocket Informant's helper asks for it by its path and then by its name.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SetLastError(0);
            EXPECT_EQ(LoadLibrary(u"PITools.dll"), nullptr) << what;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT)) << what;
        }
        // The marker is read only if the check fails, as the message is built only then.
        EXPECT_FALSE(std::filesystem::exists(marker)) << what << ": its constructor ran\n" << ReadWholeFile(marker);
        EXPECT_FALSE(Mapped(file)) << what;
        // Keeps a failure of the first kind of install from being counted against the second.
        std::filesystem::remove(marker);
    }
    // The environment belongs to the whole process and would reach tests that run after this one.
    unsetenv("PPC_TEST_CONSTRUCTOR_MARKER");
    std::filesystem::remove(beside);
}

TEST_F(LibraryTest, LoadsAndFreesAreTraced) {
    HMODULE library = LoadLibrary(kLibrary);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadLibrary(u"missing.dll"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
    // The second free fails and must leave no line: the four calls give three lines in the trace.
    EXPECT_FALSE(FreeLibrary(library));
    // The trace itself doubles each backslash, and the C++ literal doubles them again, hence four.
    // A failed load is named as it was asked for, a successful one by its full device path.
    EXPECT_EQ(trace.NewLines(), (std::vector<std::string>{"loadlibrary \"\\\\Windows\\\\test_library.dll\" ok",
                                                         "loadlibrary \"missing.dll\" fail",
                                                         "freelibrary \"\\\\Windows\\\\test_library.dll\""}));
}

}  // namespace
}  // namespace ppc::testing
