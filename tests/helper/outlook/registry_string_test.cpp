// Reading a registry string for the helper: the value when it can be read
// whole, else the default, whatever went wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../helper/outlook/registry_string.h"
#include "device_test.h"

namespace ppc::testing {
namespace {

// Each case writes raw bytes under one value name, reads them back through ReadRegistryString into
// a string that already holds text, and compares the result. SetUp opens the key that Store writes
// to, and TearDown closes it. Read takes its key as an argument, so a test can store under the
// real key and read from none.
class RegistryString : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Brannik\\Lanterra", 0, nullptr, 0, 0, nullptr, &key,
                                 &disposition),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(key);
        DeviceTest::TearDown();
    }
    void Store(DWORD type, const std::vector<BYTE>& bytes) {
        ASSERT_EQ(RegSetValueEx(key, u"Value", 0, type, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
    }
    std::u16string Read(HKEY from) {
        HelperString result;
        // The target starts filled, so a read that returned without assigning would show "left
        // over" instead of passing for an empty value.
        Assign(&result, u"left over");
        ReadRegistryString(u"Value", &result, u"\\Default", from);
        return Text(&result);
    }
    HKEY key = nullptr;
};

std::vector<BYTE> TextBytes(const std::u16string& text, bool terminated) {
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.data()),
                            reinterpret_cast<const BYTE*>(text.data() + text.size()));
    // Two zero bytes make one UTF-16 terminator, so an empty terminated text is still two bytes
    // long.
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

TEST_F(RegistryString, GivesTheValueWhenItFitsAndTheDefaultOtherwise) {
    // Terminated 255 characters and unterminated 256 are both 512 bytes, yet only the first is
    // expected back: size alone does not decide.
    const std::u16string long255(255, u'x'), long256(256, u'y');
    struct Case {
        const char* name;
        bool stored;
        DWORD type;
        std::vector<BYTE> bytes;
        std::u16string expected;
    } cases[] = {
        {"a missing value", false, 0, {}, u"\\Default"},
        {"a path", true, REG_SZ, TextBytes(u"\\Storage Card\\Lang.dll", true), u"\\Storage Card\\Lang.dll"},
        {"an empty value", true, REG_SZ, TextBytes(u"", true), u""},
        {"255 characters and the terminator", true, REG_SZ, TextBytes(long255, true), long255},
        {"255 characters without the terminator", true, REG_BINARY, TextBytes(long255, false), long255},
        {"256 characters without the terminator fill the buffer", true, REG_BINARY, TextBytes(long256, false),
         u"\\Default"},
        {"a value too long for the buffer", true, REG_SZ, TextBytes(std::u16string(300, u'z'), true), u"\\Default"},
        // The type is not examined: a number's bytes read as characters.
        {"a number", true, REG_DWORD, {0x41, 0, 0x42, 0}, u"AB"},
    };
    for (const Case& test : cases) {
        RegDeleteValue(key, u"Value");
        if (test.stored) Store(test.type, test.bytes);
        EXPECT_EQ(Read(key), test.expected) << test.name;
    }
}

TEST_F(RegistryString, NoKeyGivesTheDefault) {
    // A readable value is stored first, so the default can only come from the null key.
    Store(REG_SZ, TextBytes(u"there", true));
    EXPECT_EQ(Read(nullptr), u"\\Default");
}

}  // namespace
}  // namespace ppc::testing
