// Key handles of this process: opaque values (multiples of 4, never
// pointers) standing for a key's full path. A handle never turns into
// another key: values are not reused.
#pragma once

#include <optional>
#include <string>

#include "ce/registry.h"

namespace ppc::registry {

// The full path of the key ("HKEY_CURRENT_USER\Software"), for a predefined
// key or an open handle; nothing for anything else.
std::optional<std::u16string> KeyPath(HKEY key);
HKEY OpenHandle(std::u16string path);
// False for a value that is not an open handle. Predefined keys stay open.
bool CloseHandle(HKEY key);

}  // namespace ppc::registry
