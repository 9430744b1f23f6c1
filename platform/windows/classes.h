// Window classes, the program's and the system's.
#pragma once

#include <memory>
#include <string_view>

#include "windows/window.h"

namespace ppc::windows {

std::shared_ptr<WindowClass> FindClass(std::u16string_view name);
// Registers a class that the device itself provides (controls, dialogs, shell).
void RegisterSystemClass(std::u16string_view name, WNDPROC procedure, UINT style = 0, HBRUSH background = nullptr);
// Makes sure the system's classes exist.
void EnsureSystemClasses();

}  // namespace ppc::windows
