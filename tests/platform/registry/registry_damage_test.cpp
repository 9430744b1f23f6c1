// A damaged registry file: what can be read survives, and what cannot is
// kept aside before the file is rewritten.
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/diagnostics.h"
#include "registry/registry_file.h"
#include "registry/registry_text.h"
#include "registry_fixture.h"

namespace {

using ppc::testing::Bytes;

// Puts malformed, wrongly encoded, oversized or unusable registry files in place and checks what
// the registry calls return, what they print to stderr and what is left on disk. Each fixture test
// prepares the file before its first registry call, because that call is what reads it. Unreadable
// parts are absent from what was read, so the first change, which rewrites the file, is the moment
// they would be lost and the moment the copy aside has to appear. The key limit cases at the end
// need no file and go straight to the parser and formatter.
class RegistryDamageTest : public ppc::testing::RegistryFixture {};

// The line numbers in the warnings count from 1 at the header, so inserting or removing a line
// here means changing the list in the test below. Readable lines stand between the bad ones to
// show that reading picks up again after each. The Notes key appears twice, and its two sections
// have to merge into one key.
constexpr std::string_view kDamaged =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Notes]\r\n"
    "\"First\"=\"one\"\r\n"
    "this line is garbage\r\n"                  // line 5
    "\"Broken\"=dword:xyz\r\n"                  // line 6
    "\"Second\"=dword:00000002\r\n"
    "\"Cut\"=hex:01,02,\\\r\n"                  // line 8: continues into a key line
    "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
    "\"Third\"=hex:03\r\n"
    "[HKEY_NOWHERE\\x]\r\n"                     // line 11
    "\"Lost\"=\"belongs to the unreadable key\"\r\n"  // line 12
    "[HKEY_LOCAL_MACHINE\\Software\\Notes]\r\n"
    "\"Fourth\"=\"four\"\r\n";

// Follows one damaged file through a read, a first change and a second change. Only the first
// change may copy the original, so the order of these steps is the test.
TEST_F(RegistryDamageTest, ReadableLinesSurviveAndTheOriginalIsKeptAside) {
    WriteFileBytes(RegistryFile(), kDamaged);
    ppc::kernel::SetProgramName("notes");
    ::testing::internal::CaptureStderr();
    HKEY notes = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Notes", 0, KEY_ALL_ACCESS, &notes), ERROR_SUCCESS);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    for (const int line : {5, 6, 8, 11, 12}) {
        EXPECT_NE(warnings.find(RegistryFile().string() + ":" + std::to_string(line) + ": "), std::string::npos)
            << "line " << line << " in:\n" << warnings;
    }
    EXPECT_EQ(warnings.find(":7: "), std::string::npos) << warnings;

    EXPECT_EQ(Query(notes, u"First"), Bytes(u"one"));
    // A dword is stored as four bytes, lowest first, so dword:00000002 reads back as 2, 0, 0, 0.
    EXPECT_EQ(Query(notes, u"Second"), (std::vector<BYTE>{2, 0, 0, 0}));
    EXPECT_EQ(Query(notes, u"Fourth"), Bytes(u"four"));
    HKEY other = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, KEY_READ, &other), ERROR_SUCCESS);
    EXPECT_EQ(Query(other, u"Third"), (std::vector<BYTE>{3}));
    DWORD size = 0;
    // Other is the last readable key before the unknown root. A parser that skipped only the bad
    // key line would file Lost under it.
    EXPECT_EQ(RegQueryValueEx(other, u"Lost", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // Nothing is copied while only reading.
    const auto aside = root / "registry.reg.unreadable";
    EXPECT_FALSE(std::filesystem::exists(aside));

    ::testing::internal::CaptureStderr();
    const BYTE value[] = {5};
    ASSERT_EQ(RegSetValueEx(notes, u"Fifth", 0, REG_BINARY, value, 1), ERROR_SUCCESS);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(aside.string()), std::string::npos);
    // The copy is compared with the whole original, so it has to hold the unreadable lines too,
    // byte for byte.
    EXPECT_EQ(ReadFileBytes(aside), kDamaged);
    struct stat status {};
    ASSERT_EQ(::stat(aside.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "copies put aside are private";
    EXPECT_EQ(Query(notes, u"First"), Bytes(u"one"));
    EXPECT_EQ(Query(notes, u"Fifth"), (std::vector<BYTE>{5}));

    // The rewritten file is clean: further changes copy nothing more.
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(RegSetValueEx(notes, u"Sixth", 0, REG_BINARY, value, 1), ERROR_SUCCESS);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // A second copy would take this name, as the first one still exists.
    EXPECT_FALSE(std::filesystem::exists(root / "registry.reg.unreadable.2"));
    RegCloseKey(notes);
    RegCloseKey(other);
}

// With the first name already taken, the new copy has to move on to the suffix .2. Creating one
// key is change enough to cause the rewrite.
TEST_F(RegistryDamageTest, AnEarlierCopyAsideIsNeverOverwritten) {
    WriteFileBytes(root / "registry.reg.unreadable", "earlier");
    WriteFileBytes(RegistryFile(), kDamaged);
    ::testing::internal::CaptureStderr();
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, u"New"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFileBytes(root / "registry.reg.unreadable"), "earlier");
    EXPECT_EQ(ReadFileBytes(root / "registry.reg.unreadable.2"), kDamaged);
}

// How many lines of `text` contain `part`.
int CountLines(const std::string& text, const std::string& part) {
    int count = 0;
    // Counts matches that do not overlap, as each search starts behind the last match. That equals
    // the number of lines only while `part` occurs at most once in a line. `part` must not be
    // empty, or the search would never advance.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The bytes FC, E7, 80, 93 and 94 stand for ü, ç, the euro sign and the two curly quotes in this
// code page. The REGEDIT4 header makes them readable; under the version 5.00 header, the next test
// expects the same FC to be damage.
TEST_F(RegistryDamageTest, ARegedit4FileInTheLegacyCodePageLosesNothing) {
    // As the platform's old registry editor exports: Windows-1252, not UTF-8.
    WriteFileBytes(RegistryFile(),
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\M\xFCller]\r\n\"Name\"=\"Fran\xE7ois \x80 \x93x\x94\"\r\n");
    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\M\u00FCller", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, u"Name"), Bytes(u"Fran\u00E7ois \u20AC \u201Cx\u201D"));
    const BYTE value[] = {1};
    ASSERT_EQ(RegSetValueEx(key, u"More", 0, REG_BINARY, value, 1), ERROR_SUCCESS);
    // Covers both the read and the rewrite: a file that was fully understood gives no warning and
    // no copy.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Query(key, u"Name"), Bytes(u"Fran\u00E7ois \u20AC \u201Cx\u201D"));
    EXPECT_FALSE(std::filesystem::exists(root / "registry.reg.unreadable"));
    RegCloseKey(key);
}

// A lone FC byte is not valid UTF-8, so it reads as one replacement character, U+FFFD. The line
// still parses, but a rewrite would lose the byte for good, so the file counts as damaged all the
// same.
TEST_F(RegistryDamageTest, BytesThatAreNoTextAreKeptAsideBeforeARewrite) {
    const std::string original =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Notes]\r\n\"Name\"=\"M\xFCller\"\r\n";
    WriteFileBytes(RegistryFile(), original);
    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Notes", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, u"Name"), Bytes(u"M\uFFFDller"));
    EXPECT_EQ(Query(key, u"Name"), Bytes(u"M\uFFFDller"));
    const BYTE value[] = {1};
    ASSERT_EQ(RegSetValueEx(key, u"More", 0, REG_BINARY, value, 1), ERROR_SUCCESS);
    // The second change must add neither a warning nor a copy, which the two counts of 1 below
    // verify.
    ASSERT_EQ(RegSetValueEx(key, u"Again", 0, REG_BINARY, value, 1), ERROR_SUCCESS);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(warnings, "not text in UTF-8 or UTF-16"), 1) << warnings;
    EXPECT_EQ(CountLines(warnings, "is kept in"), 1) << warnings;
    EXPECT_EQ(ReadFileBytes(root / "registry.reg.unreadable"), original);
    RegCloseKey(key);
}

// A directory stands where the file should be. Reads then act as if the registry were empty, while
// changes must report an error rather than seem to succeed.
TEST_F(RegistryDamageTest, ARegistryThatCannotBeUsedIsSaidOnceAndChangesFail) {
    std::filesystem::create_directory(RegistryFile());
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 31; ++round) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_NE(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Brannik", 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    const std::string cause = "\"" + RegistryFile().string() + "\" is not a regular file";
    EXPECT_EQ(CountLines(warnings, "the registry is not used: " + cause), 1) << warnings;
    EXPECT_EQ(CountLines(warnings, "the registry change is not saved: " + cause), 1) << warnings;
    // Counting line ends gives the total output: one message for reading and one for changing,
    // however many rounds ran.
    EXPECT_EQ(CountLines(warnings, "\n"), 2) << warnings;
}

TEST_F(RegistryDamageTest, ARegistryLargerThanTheLimitIsRefusedWhole) {
    WriteFileBytes(RegistryFile(), "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Big]\r\n");
    // Sparse: the size is what counts.
    std::filesystem::resize_file(RegistryFile(), ppc::registry::kLargestRegistryFile + 1);
    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    // The key stands at the very start of the file, so finding it would mean that a part had been
    // read.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Big", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, u"Other", 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("is 64.0 MB, more than the 64 MB a registry may hold; it is not read"), std::string::npos)
        << warnings;
    // The refused change must leave the file alone; a rewrite would have shrunk it.
    EXPECT_EQ(std::filesystem::file_size(RegistryFile()), ppc::registry::kLargestRegistryFile + 1);
}

// HKEY_CURRENT_USER and `levels` keys below it.
std::u16string PathOfDepth(size_t levels) {
    std::u16string path = u"HKEY_CURRENT_USER";
    // The root does not count as a level: two levels give HKEY_CURRENT_USER\k\k.
    for (size_t level = 0; level < levels; ++level) path += u"\\k";
    return path;
}

// A key beyond the platform's limits is a line that cannot be read, as the
// calls cannot make one. A key line thousands of levels deep once became,
// written back with its parents, a file thousands of times its size that
// took minutes to read.
TEST(RegistryKeyLimits, AKeyBeyondThePlatformsLimitsIsALineThatCannotBeRead) {
    struct Case {
        const char* name;
        std::u16string path;
        bool readable;
    };
    // The pairs 16 and 17, and 255 and 256, sit on either side of each limit.
    const Case cases[] = {
        {"16 levels", PathOfDepth(16), true},
        {"17 levels", PathOfDepth(17), false},
        {"4000 levels", PathOfDepth(4000), false},
        {"a name of 255 characters", u"HKEY_CURRENT_USER\\" + std::u16string(255, u'n') + u"\\k", true},
        {"a name of 256 characters", u"HKEY_CURRENT_USER\\" + std::u16string(256, u'n') + u"\\k", false},
    };
    for (const Case& each : cases) {
        const auto parsed = ppc::registry::ParseRegistryText(u"REGEDIT4\r\n\r\n[" + each.path + u"]\r\n\"Value\"=\"v\"\r\n");
        // The key line, and the value line that belongs to it.
        EXPECT_EQ(parsed.unreadable.size(), each.readable ? 0u : 2u) << each.name;
        EXPECT_EQ(parsed.tree.Find(each.path) != nullptr, each.readable) << each.name;
        // Each parent gets a line of its own when written. Sixteen levels come to about 700
        // characters, while 4000 levels would come to some 16 million.
        EXPECT_LT(ppc::registry::FormatRegistryText(parsed.tree).size(), 2000u) << each.name;
    }
}

}  // namespace
