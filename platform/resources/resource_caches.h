// The resources the loader keeps once loaded, so that the next load of the
// same resource gives the same handle (menus, accelerator tables, icons).
// When a module goes away, what was kept from its bytes goes with it: its
// handles fail from then on, and a module loaded later at the same
// addresses gets its own.
#pragma once

#include <cstdint>
#include <span>

namespace ppc::resources {

void ForgetMenusIn(std::span<const uint8_t> moduleBytes);
void ForgetAcceleratorsIn(std::span<const uint8_t> moduleBytes);
void ForgetIconsIn(std::span<const uint8_t> moduleBytes);

// Whether `data` lies inside `moduleBytes`.
inline bool LiesIn(const uint8_t* data, std::span<const uint8_t> moduleBytes) {
    auto address = reinterpret_cast<uintptr_t>(data);
    auto begin = reinterpret_cast<uintptr_t>(moduleBytes.data());
    return address >= begin && address < begin + moduleBytes.size();
}

}  // namespace ppc::resources
