// A damaged registry file: what can be read survives, and what cannot is
// kept aside before the file is rewritten.
#include "kernel/device.h"
#include "registry_fixture.h"

namespace {

using ppc::testing::Bytes;

class RegistryDamageTest : public ppc::testing::RegistryFixture {};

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
    EXPECT_EQ(Query(notes, u"Second"), (std::vector<BYTE>{2, 0, 0, 0}));
    EXPECT_EQ(Query(notes, u"Fourth"), Bytes(u"four"));
    HKEY other = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, KEY_READ, &other), ERROR_SUCCESS);
    EXPECT_EQ(Query(other, u"Third"), (std::vector<BYTE>{3}));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(other, u"Lost", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // Nothing is copied while only reading.
    const auto aside = folder_.path() / "registry.reg.unreadable";
    EXPECT_FALSE(std::filesystem::exists(aside));

    ::testing::internal::CaptureStderr();
    const BYTE value[] = {5};
    ASSERT_EQ(RegSetValueEx(notes, u"Fifth", 0, REG_BINARY, value, 1), ERROR_SUCCESS);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(aside.string()), std::string::npos);
    EXPECT_EQ(ReadFileBytes(aside), kDamaged);
    EXPECT_EQ(Query(notes, u"First"), Bytes(u"one"));
    EXPECT_EQ(Query(notes, u"Fifth"), (std::vector<BYTE>{5}));

    // The rewritten file is clean: further changes copy nothing more.
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(RegSetValueEx(notes, u"Sixth", 0, REG_BINARY, value, 1), ERROR_SUCCESS);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "registry.reg.unreadable.2"));
    RegCloseKey(notes);
    RegCloseKey(other);
}

TEST_F(RegistryDamageTest, AnEarlierCopyAsideIsNeverOverwritten) {
    WriteFileBytes(folder_.path() / "registry.reg.unreadable", "earlier");
    WriteFileBytes(RegistryFile(), kDamaged);
    ::testing::internal::CaptureStderr();
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, u"New"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFileBytes(folder_.path() / "registry.reg.unreadable"), "earlier");
    EXPECT_EQ(ReadFileBytes(folder_.path() / "registry.reg.unreadable.2"), kDamaged);
}

}  // namespace
