// The registry calls behave as the platform's do.
#include <cstring>

#include "registry/registry_encoding.h"
#include "registry/registry_text.h"
#include "registry_fixture.h"

namespace {

using ppc::testing::Bytes;

// Drives the registry calls through real key handles and checks result codes, reported sizes and
// types, and what a later open or query finds. Two tests also read the registry file after the
// calls, to show that the keys and the case of their names reach it. Names are often repeated in
// another case on purpose, since lookups must ignore case.
class RegistryCallsTest : public ppc::testing::RegistryFixture {};

TEST_F(RegistryCallsTest, CreateMakesTheWholePathAndReportsWhatItDid) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Maker\\Notes", 0, nullptr, 0, 0, nullptr, &key,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_NE(key, nullptr);
    // Handles are multiples of four.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(key) % 4, 0u);
    RegCloseKey(key);

    HKEY parent = nullptr;
    // Only the full path was created, so opening its middle key shows that the missing parents
    // were made on the way.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Maker", 0, KEY_READ, &parent), ERROR_SUCCESS);
    // A relative path from an open key, in another case: the same key.
    ASSERT_EQ(RegCreateKeyEx(parent, u"NOTES", 0, nullptr, 0, 0, nullptr, &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
    RegCloseKey(parent);
}

// The platform's limits: names of at most 255 characters, 16 levels below a
// root, counted from the root whatever key the call starts from.
TEST_F(RegistryCallsTest, KeysStayWithinThePlatformsNameLengthAndDepth) {
    // Joins the given number of keys, all named k: levels(3) is k\k\k.
    const auto levels = [](size_t count) {
        std::u16string path;
        for (size_t level = 0; level < count; ++level) path += level == 0 ? u"k" : u"\\k";
        return path;
    };
    // Ten levels are already used up here, so six more reach the limit of 16 and seven more make
    // 17. A check that counted only the levels in the subkey would let both through.
    HKEY tenDeep = CreateKey(HKEY_CURRENT_USER, levels(10).c_str());
    struct Case {
        const char* name;
        HKEY base;
        std::u16string subKey;
        LONG result;
    };
    const Case cases[] = {
        {"16 levels", HKEY_CURRENT_USER, levels(16), ERROR_SUCCESS},
        {"17 levels", HKEY_CURRENT_USER, levels(17), ERROR_INVALID_PARAMETER},
        {"6 more below 10", tenDeep, levels(6), ERROR_SUCCESS},
        {"7 more below 10", tenDeep, levels(7), ERROR_INVALID_PARAMETER},
        {"a name of 255 characters", HKEY_CURRENT_USER, std::u16string(255, u'n'), ERROR_SUCCESS},
        {"a name of 256 characters", HKEY_CURRENT_USER, std::u16string(256, u'n'), ERROR_INVALID_PARAMETER},
    };
    // Create and open must agree row by row: a path beyond the limits is an invalid parameter for
    // open too, not a key that was not found.
    for (const Case& each : cases) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(each.base, each.subKey.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), each.result)
            << each.name;
        if (key != nullptr) RegCloseKey(key);
        // Cleared so that the check after the open does not close the handle from the create a
        // second time.
        key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(each.base, each.subKey.c_str(), 0, KEY_READ, &key), each.result) << each.name;
        if (key != nullptr) RegCloseKey(key);
    }
    RegCloseKey(tenDeep);
    // What the calls made, the file gives back whole.
    const auto parsed = ppc::registry::ParseRegistryText(
        ppc::registry::DecodeRegistryBytes(ReadFileBytes(RegistryFile())).text);
    EXPECT_TRUE(parsed.unreadable.empty());
    // The 16 levels are looked up below the root's full name, as the file spells it.
    EXPECT_NE(parsed.tree.Find(u"HKEY_CURRENT_USER\\" + levels(16)), nullptr);
}

TEST_F(RegistryCallsTest, KeyNamesKeepTheCaseFirstWritten) {
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, u"Software\\MixedCase"));
    // Opens the existing key by another spelling and adds Sub below it. The path in the file must
    // still carry the spelling of the first call.
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, u"SOFTWARE\\mixedcase\\Sub"));
    const std::string bytes = ReadFileBytes(RegistryFile());
    const std::string expected = "[HKEY_CURRENT_USER\\Software\\MixedCase\\Sub]";
    // The file holds two bytes per character, low byte first, so the ASCII text is widened with a
    // zero after each character before the search.
    std::string wide;
    for (const char character : expected) {
        wide += character;
        wide += '\0';
    }
    EXPECT_NE(bytes.find(wide), std::string::npos);
}

TEST_F(RegistryCallsTest, MissingKeysAndValuesAreNotFound) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Nobody", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    key = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Somebody");
    DWORD size = 0;
    // With neither type nor buffer this asks only for the size, and a missing value must still be
    // reported.
    EXPECT_EQ(RegQueryValueEx(key, u"missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(key, u"missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u"Software\\Nobody"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryCallsTest, HandlesAreCheckedAndNeverReused) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Handles");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    HKEY other = CreateKey(HKEY_CURRENT_USER, u"Handles");
    // The same key opened again gets a new handle. If the old number were given out again, a
    // program holding the closed handle would silently reach the new one.
    EXPECT_NE(other, key);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    // A made-up number that is also a multiple of four, so it has to be refused because it was
    // never given out, not for its alignment.
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(uintptr_t{0x1234568})), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // The predefined roots are not opened by a call, yet closing one succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    RegCloseKey(other);
}

TEST_F(RegistryCallsTest, QueryReportsSizesAsThePlatformDoes) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Query");
    // Five letters and the terminator, two bytes each.
    const auto stored = Bytes(u"hello");  // 12 bytes
    ASSERT_EQ(RegSetValueEx(key, u"Text", 0, REG_SZ, stored.data(), static_cast<DWORD>(stored.size())), ERROR_SUCCESS);

    const struct {
        const char* what;
        bool withBuffer;
        DWORD bufferSize;
        LONG result;
        // The full size of the value in every row, even when the buffer is too small, so a caller
        // can allocate that much and ask again.
        DWORD reportedSize;
        // How many leading bytes of the buffer must match the stored value; 0 where nothing is
        // compared.
        size_t bytesWritten;
    } cases[] = {
        {"no buffer: the size", false, 0, ERROR_SUCCESS, 12, 0},
        {"no buffer, any size given", false, 3, ERROR_SUCCESS, 12, 0},
        {"exact buffer", true, 12, ERROR_SUCCESS, 12, 12},
        {"larger buffer: only the value's bytes", true, 20, ERROR_SUCCESS, 12, 12},
        {"smaller buffer", true, 11, ERROR_MORE_DATA, 12, 0},
        {"empty buffer", true, 0, ERROR_MORE_DATA, 12, 0},
    };
    for (const auto& entry : cases) {
        BYTE buffer[24];
        // The filler makes a stray write visible. The buffer is larger than any size in the table,
        // so the byte after the 12 stored ones can still be looked at.
        std::memset(buffer, 0xEE, sizeof buffer);
        DWORD size = entry.bufferSize;
        DWORD type = 0;
        EXPECT_EQ(RegQueryValueEx(key, u"text", nullptr, &type, entry.withBuffer ? buffer : nullptr, &size),
                  entry.result)
            << entry.what;
        EXPECT_EQ(size, entry.reportedSize) << entry.what;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << entry.what;
        EXPECT_EQ(std::memcmp(buffer, stored.data(), entry.bytesWritten), 0) << entry.what;
        // With 20 bytes offered and 12 stored, byte 12 must still hold the filler: the rest of the
        // buffer is not cleared or padded.
        if (entry.result == ERROR_SUCCESS) {
            EXPECT_EQ(buffer[entry.bytesWritten], 0xEE) << entry.what << ": wrote past the value";
        }
    }
    BYTE buffer[4];
    // A buffer without a size pointer is refused, as the call cannot know how much room there is.
    EXPECT_EQ(RegQueryValueEx(key, u"Text", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryCallsTest, TheReaderNeverExaminesTheType) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Types");
    const BYTE threeBytes[] = {1, 2, 3};
    // A "string" without a terminator and of odd size comes back as stored.
    ASSERT_EQ(RegSetValueEx(key, u"odd", 0, REG_SZ, threeBytes, 3), ERROR_SUCCESS);
    DWORD type = 0;
    // All three bytes return with the type they were stored under; no terminator is added and the
    // odd byte is not dropped.
    EXPECT_EQ(Query(key, u"odd", &type), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // A DWORD read into a larger buffer: 4 bytes, size 4.
    const DWORD number = 0x01020304;
    ASSERT_EQ(RegSetValueEx(key, u"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    BYTE buffer[8] = {};
    // Goes in as the room available, 8, and comes out as the bytes stored, 4.
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(key, u"NUMBER", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(std::memcmp(buffer, &number, 4), 0);
    RegCloseKey(key);
}

TEST_F(RegistryCallsTest, SetRefusesMalformedDwordsAndKeepsTheOldValue) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Dword");
    const BYTE bytes[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(RegSetValueEx(key, u"n", 0, REG_DWORD, bytes, 4), ERROR_SUCCESS);
    // Three and five bytes are both refused, so a REG_DWORD takes exactly four. The refused calls
    // use the name of the good value, so one that stored anything would show in the query below.
    EXPECT_EQ(RegSetValueEx(key, u"n", 0, REG_DWORD, bytes, 3), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(key, u"n", 0, REG_DWORD, bytes, 5), ERROR_INVALID_PARAMETER);
    // No data but a length of 2: refused before it could replace the value or change its type.
    EXPECT_EQ(RegSetValueEx(key, u"n", 0, REG_BINARY, nullptr, 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Query(key, u"n"), (std::vector<BYTE>{1, 2, 3, 4}));
    RegCloseKey(key);
}

TEST_F(RegistryCallsTest, DeleteKeyRemovesSubkeysAndValues) {
    // This handle stays open while a key above it is deleted, to see what it can still do
    // afterwards.
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Gone\\Deep\\Deeper");
    const BYTE value[] = {1};
    RegSetValueEx(key, u"v", 0, REG_BINARY, value, 1);
    RegCloseKey(CreateKey(HKEY_LOCAL_MACHINE, u"Software\\GoneNot"));  // sorts between, stays
    // Deletes by another case, and by whole names: comparing only the leading text would take
    // GoneNot along with Gone.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, u"software\\gone"), ERROR_SUCCESS);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Gone\\Deep", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\GoneNot", 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    // The handle of the deleted key no longer reaches anything, nor revives it.
    DWORD size = 0;
    EXPECT_NE(RegQueryValueEx(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // A set through the old handle must fail and must not bring the path back, which the open
    // below confirms.
    EXPECT_NE(RegSetValueEx(key, u"v", 0, REG_BINARY, value, 1), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Gone\\Deep\\Deeper", 0, KEY_READ, &opened),
              ERROR_FILE_NOT_FOUND);
    // Without a subkey name there is nothing to delete, so a root cannot be removed by passing
    // null.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryCallsTest, DeleteValueRemovesOnlyThatValue) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Values");
    const BYTE value[] = {7};
    RegSetValueEx(key, u"keep", 0, REG_BINARY, value, 1);
    RegSetValueEx(key, u"drop", 0, REG_BINARY, value, 1);
    // Stored as "drop" and deleted as "DROP": value names ignore case here as well.
    EXPECT_EQ(RegDeleteValue(key, u"DROP"), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, u"drop", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // The neighbour has the same type and data, so only the name can decide which of the two goes.
    EXPECT_EQ(Query(key, u"keep"), (std::vector<BYTE>{7}));
    RegCloseKey(key);
}

}  // namespace
