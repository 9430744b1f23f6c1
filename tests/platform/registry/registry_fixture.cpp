/*
 * Gives registry tests file access and checked registry calls. A key from CreateKey goes to Query
 * and is closed by the test; failed calls are recorded without stopping it, so CreateKey may hand
 * back null. Bytes builds UTF-16 data to compare with what Query returns.
 */
#include "registry_fixture.h"

#include <fstream>
#include <sstream>

#include "program.h"

namespace ppc::testing {

std::string RegistryFixture::ReadFileBytes(const std::filesystem::path& file) const { return ReadWholeFile(file); }

void RegistryFixture::WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) const {
    std::ofstream(file, std::ios::binary) << bytes;
}

HKEY RegistryFixture::CreateKey(HKEY base, const char16_t* path) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyEx(base, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition), ERROR_SUCCESS);
    return key;
}

std::vector<BYTE> RegistryFixture::Query(HKEY key, const char16_t* name, DWORD* type) {
    // The first call passes no buffer and only asks for the size; the second fills a buffer of
    // that length.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
    std::vector<BYTE> data(size);
    EXPECT_EQ(RegQueryValueEx(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
    return data;
}

std::vector<BYTE> Bytes(std::u16string_view text, bool terminated) {
    std::vector<BYTE> bytes;
    for (const char16_t unit : text) {
        // Low byte first: u"A" gives 41 00, and 00 00 more when terminated.
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    if (terminated) {
        bytes.insert(bytes.end(), {0, 0});
    }
    return bytes;
}

}  // namespace ppc::testing
