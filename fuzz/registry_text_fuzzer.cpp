// libFuzzer target: a registry file's bytes as the device reads them (the
// byte order marks, UTF-8, UTF-16 with and without a mark, Windows-1252 for
// REGEDIT4) and the .reg text parsed from them. What is parsed must write
// out and read back to the same keys and values, and the written bytes must
// decode to the written text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "registry/registry_encoding.h"
#include "registry/registry_text.h"

namespace {

bool SameTree(const ppc::registry::RegistryTree& left, const ppc::registry::RegistryTree& right) {
    if (left.Keys().size() != right.Keys().size()) return false;
    auto other = right.Keys().begin();
    for (const auto& [folded, key] : left.Keys()) {
        const auto& [otherFolded, otherKey] = *other++;
        if (folded != otherFolded || key.path != otherKey.path || key.values.size() != otherKey.values.size()) {
            return false;
        }
        for (size_t index = 0; index < key.values.size(); ++index) {
            const auto& value = key.values[index];
            const auto& otherValue = otherKey.values[index];
            if (value.name != otherValue.name || value.type != otherValue.type || value.data != otherValue.data) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ppc::registry;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DecodedRegistry decoded = DecodeRegistryBytes(bytes);
    const ParsedRegistry parsed = ParseRegistryText(decoded.text);

    const std::u16string written = FormatRegistryText(parsed.tree);
    const ParsedRegistry again = ParseRegistryText(written);
    if (!again.unreadable.empty() || !SameTree(parsed.tree, again.tree)) std::abort();

    const DecodedRegistry reread = DecodeRegistryBytes(EncodeRegistryText(written));
    if (reread.lossy || reread.text != written) std::abort();
    return 0;
}
