// Each registry test gets a fresh device root.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ce/kernel.h"
#include "ce/registry.h"
#include "device_test.h"

namespace ppc::testing {

class RegistryFixture : public DeviceTest {
protected:
    std::filesystem::path RegistryFile() const { return root / "registry.reg"; }
    std::string ReadFileBytes(const std::filesystem::path& file) const;
    void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) const;

    // Opens (creating) a key, failing the test if that fails.
    HKEY CreateKey(HKEY base, const char16_t* path);
    // A value's bytes through RegQueryValueEx; the type into *type.
    std::vector<BYTE> Query(HKEY key, const char16_t* name, DWORD* type = nullptr);
};

std::vector<BYTE> Bytes(std::u16string_view text, bool terminated = true);

}  // namespace ppc::testing
