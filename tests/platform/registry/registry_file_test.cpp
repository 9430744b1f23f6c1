// The registry file: every type survives the file, the text is the .reg
// format, and writes are atomic and serialised between processes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>

#include "kernel/unicode_text.h"
#include "registry/registry_encoding.h"
#include "registry/registry_file.h"
#include "registry/registry_text.h"
#include "program.h"
#include "registry_fixture.h"

namespace {

using ppc::testing::Bytes;

class RegistryFileTest : public ppc::testing::RegistryFixture {};

// The data is kept as raw bytes, not as text, so that a missing terminator, an odd byte count or
// no data at all can be written down and compared exactly.
struct StoredValue {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
};

// Callers use this list both as the input to store and as the answer to expect. It is built anew
// on each call, always with the same contents.
std::vector<StoredValue> EveryKindOfValue() {
    std::vector<BYTE> longBinary;
    for (int index = 0; index < 100; ++index) {
        // The cast keeps the low byte, so the values wrap: index 36 gives 252, index 37 gives 259,
        // stored as 3.
        longBinary.push_back(static_cast<BYTE>(index * 7));
    }
    // The REG_SZ rows hold what a plain quoted string cannot always express: "unterminated" is 6
    // bytes with no closing null, "odd size" is half a UTF-16 unit, and "no bytes" differs from
    // "empty text", which still has its terminator. "multi" gives its length of 5 because the text
    // has nulls inside it, where a plain literal would end. "number" is 0x8000000A in
    // little-endian order, so the top bit is covered too.
    return {
        {u"", REG_SZ, Bytes(u"the default")},
        {u"text", REG_SZ, Bytes(u"C:\\dir \"quoted\" caf\u00E9 \u20AC")},
        {u"empty text", REG_SZ, Bytes(u"")},
        {u"unterminated", REG_SZ, Bytes(u"abc", false)},
        {u"two lines", REG_SZ, Bytes(u"one\r\ntwo")},
        {u"odd size", REG_SZ, {0x41}},
        {u"no bytes", REG_SZ, {}},
        {u"expand", REG_EXPAND_SZ, Bytes(u"%windir%\\x")},
        {u"binary", REG_BINARY, {0x00, 0xFF, 0x10}},
        {u"long binary", REG_BINARY, longBinary},
        {u"empty binary", REG_BINARY, {}},
        {u"number", REG_DWORD, {0x0A, 0x00, 0x00, 0x80}},
        {u"multi", REG_MULTI_SZ, Bytes(std::u16string_view(u"a\0bc\0", 5))},
        {u"none", REG_NONE, {1, 2}},
        {u"private type", 0x12345, {9}},
        {u"name \"with\" \\ quotes", REG_SZ, Bytes(u"x")},
    };
}

// The same values are checked twice, first through the registry calls and then in a tree parsed
// directly from the file. The key is reopened under a differently cased path, so the lookup must
// ignore case.
TEST_F(RegistryFileTest, EveryTypeSurvivesTheFile) {
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Round Trip");
    for (const auto& value : EveryKindOfValue()) {
        // The size is in bytes and may be 0. An empty vector's data pointer may then be null, and
        // the call must still succeed.
        ASSERT_EQ(RegSetValueEx(key, value.name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);

    // Through the calls, which read the file each time.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\round trip", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const auto& value : EveryKindOfValue()) {
        DWORD type = 0;
        // The type is checked as well as the bytes, because several rows differ from a plain
        // string only in one of the two.
        EXPECT_EQ(Query(key, value.name, &type), value.data) << ppc::kernel::ToUtf8(value.name);
        EXPECT_EQ(type, value.type) << ppc::kernel::ToUtf8(value.name);
    }
    RegCloseKey(key);

    // And by a fresh parse of the bytes on disk, which must be UTF-16LE with a mark.
    const std::string bytes = ReadFileBytes(RegistryFile());
    // The length of 8 is given because the literal contains nulls: two bytes of mark, then "Win"
    // as three two-byte units.
    ASSERT_TRUE(bytes.starts_with(std::string_view("\xFF\xFE" "W\0i\0n\0", 8)));
    const auto parsed = ppc::registry::ParseRegistryText(ppc::registry::DecodeRegistryBytes(bytes).text);
    // Lines the parser could not understand would be collected here, so an empty list means it
    // accepted the whole file.
    EXPECT_TRUE(parsed.unreadable.empty());
    const auto* stored = parsed.tree.Find(u"HKEY_LOCAL_MACHINE\\Software\\Round Trip");
    ASSERT_NE(stored, nullptr);
    // The count catches extra or duplicated values, which the loop below would miss because it
    // only looks up the expected names.
    EXPECT_EQ(stored->values.size(), EveryKindOfValue().size());
    for (const auto& value : EveryKindOfValue()) {
        const auto* found = stored->FindValue(value.name);
        ASSERT_NE(found, nullptr) << ppc::kernel::ToUtf8(value.name);
        EXPECT_EQ(found->type, value.type);
        EXPECT_EQ(found->data, value.data);
    }
}

// The whole file is compared, so the order counts as well: values are expected in the order they
// were set, not sorted by name.
TEST_F(RegistryFileTest, WritesTheRegExportFormat) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Software\\Notes");
    const auto text = Bytes(u"C:\\My \"Notes\"");
    const BYTE number[] = {0x0A, 0, 0, 0};
    const BYTE blob[] = {0x01, 0xAB};
    const auto expand = Bytes(u"a");
    // The 16 is the byte size of "default" with its terminator: 8 units of 2 bytes. The temporary
    // vector lives until the end of the statement, so its pointer is valid during the call.
    RegSetValueEx(key, nullptr, 0, REG_SZ, Bytes(u"default").data(), 16);
    RegSetValueEx(key, u"Folder", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size()));
    RegSetValueEx(key, u"Count", 0, REG_DWORD, number, 4);
    RegSetValueEx(key, u"Blob", 0, REG_BINARY, blob, 2);
    RegSetValueEx(key, u"Path", 0, REG_EXPAND_SZ, expand.data(), static_cast<DWORD>(expand.size()));
    RegCloseKey(key);
    // A key without values must still get its own section, or it would vanish when the file is
    // read back.
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, u"Software\\Notes\\Empty"));

    // Software gets a section although it was only created on the way to Notes. Backslashes and
    // quotes are escaped in strings. The bytes 0A 00 00 00 become the number 0000000a, while the
    // expandable string is written as its UTF-16 bytes under type 2: "a" and its terminator give
    // 61,00,00,00.
    const std::u16string expected =
        u"Windows Registry Editor Version 5.00\r\n"
        u"\r\n[HKEY_CURRENT_USER\\Software]\r\n"
        u"\r\n[HKEY_CURRENT_USER\\Software\\Notes]\r\n"
        u"@=\"default\"\r\n"
        u"\"Folder\"=\"C:\\\\My \\\"Notes\\\"\"\r\n"
        u"\"Count\"=dword:0000000a\r\n"
        u"\"Blob\"=hex:01,ab\r\n"
        u"\"Path\"=hex(2):61,00,00,00\r\n"
        u"\r\n[HKEY_CURRENT_USER\\Software\\Notes\\Empty]\r\n";
    // Both sides are turned into UTF-8 so that a mismatch prints as readable text.
    EXPECT_EQ(ppc::kernel::ToUtf8(ppc::registry::DecodeRegistryBytes(ReadFileBytes(RegistryFile())).text),
              ppc::kernel::ToUtf8(expected));
}

TEST_F(RegistryFileTest, ReadsUtf8WithOrWithoutMark) {
    for (const char* mark : {"", "\xEF\xBB\xBF"}) {
        // Besides the encoding, this text has bare line feeds instead of CR LF, and a hex value
        // continued on a second line by a backslash. Both must be accepted.
        WriteFileBytes(RegistryFile(), std::string(mark) +
                                           "Windows Registry Editor Version 5.00\n\n"
                                           "[HKEY_LOCAL_MACHINE\\Software\\Caf\xC3\xA9]\n"
                                           "\"Name\"=\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\"\n"
                                           "\"Long\"=hex:01,02,\\\n  03,04\n");
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"software\\CAF\u00C9", 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(Query(key, u"name"), Bytes(u"\u00E9t\u00E9 \u20AC"));
        EXPECT_EQ(Query(key, u"Long"), (std::vector<BYTE>{1, 2, 3, 4}));
        RegCloseKey(key);
    }
}

// Rewrites all values to one generation per change, until killed.
[[noreturn]] void RewriteForever(int values) {
    // The generation is what marks values as belonging together. Its low 24 bits go into the data,
    // low byte first: generation 300 gives 2C 01 00 00.
    for (uint32_t generation = 1;; ++generation) {
        // All values are set inside one update. Split over several updates, a mixture of
        // generations in the file would be legitimate and the test below would prove nothing.
        ppc::registry::UpdateRegistry([&](ppc::registry::RegistryTree& tree, bool& changed) {
            const std::u16string path = u"HKEY_LOCAL_MACHINE\\Software\\Crash";
            // The key must exist before the loop, because the result of Find is used there without
            // a null check.
            tree.Create(path);
            for (int index = 0; index < values; ++index) {
                ppc::registry::RegistryValue value{u"value " + ppc::kernel::ToUtf16(std::to_string(index)), REG_DWORD,
                                                   {static_cast<uint8_t>(generation), static_cast<uint8_t>(generation >> 8),
                                                    static_cast<uint8_t>(generation >> 16), 0}};
                tree.Find(path)->SetValue(std::move(value));
            }
            // The callback reports through this flag that it altered the tree.
            changed = true;
            return 0;
        });
    }
}

// Each round kills a writer at some moment between 2 and 30 ms and then inspects the file. The
// root stays the same for the whole test, so later rounds rewrite the file an earlier round left,
// with generations starting again at 1.
TEST_F(RegistryFileTest, KilledWriterLeavesAllOldOrAllNewValues) {
    const int values = 40;
    // The fixed seed repeats the same sequence of delays on every run, though where the writer
    // stands when it is killed still varies.
    std::mt19937 random(12345);
    for (int round = 0; round < 15; ++round) {
        ppc::testing::StartedProgram child([&] {
            RewriteForever(values);
            return 0;
        });
        ::usleep(std::uniform_int_distribution<useconds_t>(2000, 30000)(random));
        child.Kill();

        const std::string bytes = ReadFileBytes(RegistryFile());
        if (bytes.empty()) {
            continue;  // killed before the first rewrite finished
        }
        const auto parsed = ppc::registry::ParseRegistryText(ppc::registry::DecodeRegistryBytes(bytes).text);
        // A file cut off in the middle of a line would show up here; one cut between lines is
        // caught by the value count below.
        ASSERT_TRUE(parsed.unreadable.empty()) << "round " << round;
        const auto* key = parsed.tree.Find(u"HKEY_LOCAL_MACHINE\\Software\\Crash");
        ASSERT_NE(key, nullptr);
        ASSERT_EQ(key->values.size(), static_cast<size_t>(values));
        for (const auto& value : key->values) {
            // Which generation survived cannot be known, only that all values share one. Comparing
            // each with the first is enough for that.
            EXPECT_EQ(value.data, key->values.front().data) << "round " << round;
        }
    }
}

// Every process adds 25 names of its own to one key, from "0.0" to "3.24". If a process wrote back
// a tree read before another's change, that change would be missing and the total would fall below
// 100.
TEST_F(RegistryFileTest, ChangesOfConcurrentProcessesAreNotLost) {
    const int processes = 4;
    const int changes = 25;
    std::vector<ppc::testing::StartedProgram> children;
    for (int process = 0; process < processes; ++process) {
        // The process number is captured by value, so each child keeps its own and the value names
        // stay distinct.
        children.emplace_back([&, process] {
            // The key is created inside the child, so the processes also compete to create it.
            HKEY key = CreateKey(HKEY_CURRENT_USER, u"Shared");
            for (int index = 0; index < changes; ++index) {
                const std::u16string name = ppc::kernel::ToUtf16(std::to_string(process) + "." + std::to_string(index));
                const DWORD number = static_cast<DWORD>(index);
                RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
            }
            // A check that fails in the child is recorded only in the child's memory. The exit
            // code carries it to the parent.
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    }
    // All children must have finished before the tree is read, or the count could be taken too
    // early.
    for (ppc::testing::StartedProgram& child : children) EXPECT_EQ(child.Wait(), 0);
    const auto tree = ppc::registry::ReadRegistry();
    const auto* key = tree->Find(u"HKEY_CURRENT_USER\\Shared");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->values.size(), static_cast<size_t>(processes * changes));
}

// The file changed by hand or by a program that knows nothing of the device
// is read again at the next read, however it changed.
TEST_F(RegistryFileTest, AFileChangedOutsideTheDeviceIsReadAtTheNextRead) {
    // The number must be a single digit: seven zeros are written before it to make the eight
    // digits of a dword. Every version of the file therefore has the same length, so its size
    // cannot reveal a change.
    auto file = [](int number) {
        return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Edited]\r\n"
               "\"Number\"=dword:0000000" + std::to_string(number) + "\r\n";
    };
    // The changes are applied in order to the same file, each starting from what the one before it
    // left.
    struct Change {
        const char* how;
        std::function<void(const std::filesystem::path& registry)> make;
        std::vector<BYTE> read;  // empty: the key is gone
    };
    const Change changes[] = {
        {"rewritten in place at the same length",
         [&](const std::filesystem::path& registry) { std::ofstream(registry, std::ios::binary) << file(2); },
         {2, 0, 0, 0}},
        {"replaced by another file renamed over it",
         [&](const std::filesystem::path& registry) {
             // The temporary stream is closed at the end of this statement, so the new file is
             // complete before the rename puts it in place.
             std::ofstream(registry.string() + ".new", std::ios::binary) << file(3);
             std::filesystem::rename(registry.string() + ".new", registry);
         },
         {3, 0, 0, 0}},
        {"removed", [](const std::filesystem::path& registry) { std::filesystem::remove(registry); }, {}},
        {"made again", [&](const std::filesystem::path& registry) { std::ofstream(registry, std::ios::binary) << file(4); },
         {4, 0, 0, 0}},
    };
    WriteFileBytes(RegistryFile(), file(1));
    HKEY key = nullptr;
    // This one handle is used through all the changes. It must report the key as deleted while the
    // file is gone, and work again once the file is back.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Edited", 0, 0, &key), ERROR_SUCCESS);
    ASSERT_EQ(Query(key, u"Number"), (std::vector<BYTE>{1, 0, 0, 0}));
    for (const Change& change : changes) {
        change.make(RegistryFile());
        DWORD size = 0;
        // The call is made directly because its error code matters here. With no data buffer it
        // asks only for the size.
        const LONG found = RegQueryValueEx(key, u"Number", nullptr, nullptr, nullptr, &size);
        if (change.read.empty()) {
            EXPECT_EQ(found, 1018) << change.how << ": the key went with the file (ERROR_KEY_DELETED)";
        } else {
            EXPECT_EQ(Query(key, u"Number"), change.read) << change.how;
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistryFileTest, TheFileIsParsedOncePerChange) {
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Cost");
    const DWORD number = 1;
    ASSERT_EQ(RegSetValueEx(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    // The count is taken after the first write, so whatever parsing the setup needed is left out.
    const uint64_t start = ppc::registry::RegistryParseCount();
    // Reads share one parse, and this process's own changes need none.
    for (int round = 0; round < 50; ++round) {
        EXPECT_EQ(Query(key, u"Number"), (std::vector<BYTE>{1, 0, 0, 0}));
        // The numbers run from 2 to 51, so every round makes a real change rather than repeating
        // the stored value.
        const DWORD next = DWORD(round + 2);
        ASSERT_EQ(RegSetValueEx(key, u"Round", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&next), 4), ERROR_SUCCESS);
    }
    EXPECT_EQ(ppc::registry::RegistryParseCount(), start);

    // Another program's change is read once, by the next read.
    ppc::testing::StartedProgram child([&] {
        // The child writes through the key handle the parent opened, and its exit code is the
        // call's result, 0 for success.
        const DWORD other = 99;
        return int(RegSetValueEx(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&other), 4));
    });
    ASSERT_EQ(child.Wait(), 0);
    for (int round = 0; round < 10; ++round) EXPECT_EQ(Query(key, u"Number"), (std::vector<BYTE>{99, 0, 0, 0}));
    // Ten reads followed the child's write, but only the first of them may parse the file.
    EXPECT_EQ(ppc::registry::RegistryParseCount(), start + 1);
    RegCloseKey(key);
}

// The program's turn as the message loop would tell it.
uint64_t testTurn = 0;
// The registry calls this to learn the current turn, so the test starts a new turn simply by
// raising testTurn.
uint64_t TestTurn() { return testTurn; }

TEST_F(RegistryFileTest, AnotherProgramsChangeIsSeenFromTheNextMessageTurn) {
    auto file = [](int number) {
        return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Turns]\r\n"
               "\"Number\"=dword:0000000" + std::to_string(number) + "\r\n";
    };
    WriteFileBytes(RegistryFile(), file(1));
    // The counter is installed before the key is opened, so that the first look at the file
    // already belongs to turn 0.
    ppc::registry::InstallMessageTurnCounter(TestTurn);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Turns", 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, u"Number"), (std::vector<BYTE>{1, 0, 0, 0}));
    WriteFileBytes(RegistryFile(), file(2));
    EXPECT_EQ(Query(key, u"Number"), (std::vector<BYTE>{1, 0, 0, 0})) << "the file is looked at once per turn";
    ++testTurn;
    EXPECT_EQ(Query(key, u"Number"), (std::vector<BYTE>{2, 0, 0, 0})) << "the next turn reads the change";

    // Within a turn a write looks at the file itself: setting what the turn
    // last read, over another program's change, is not taken as already made.
    WriteFileBytes(RegistryFile(), file(3));
    // The file now says 3 while this turn last read 2. If the write were compared with the
    // remembered 2, it would be dropped as no change and the file would keep 3.
    const DWORD two = 2;
    ASSERT_EQ(RegSetValueEx(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), ERROR_SUCCESS);
    // The counter is taken out again so that it does not stay installed after this test.
    ppc::registry::InstallMessageTurnCounter(nullptr);
    EXPECT_EQ(Query(key, u"Number"), (std::vector<BYTE>{2, 0, 0, 0}));
    RegCloseKey(key);
}

}  // namespace
