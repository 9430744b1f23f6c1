// Screenshots as PNG files: written by the script's snaps, read back by tests.
#pragma once

#include <optional>
#include <string>

#include "gdi/surface.h"

namespace ppc::scripts {

// Writes the surface as a 24-bit PNG. Returns false (with a message in `error`) on failure.
bool WritePng(const gdi::Surface& surface, const std::string& path, std::string* error);
// Reads a PNG back into a surface (tests compare screenshots with it).
std::optional<gdi::Surface> ReadPng(const std::string& path, std::string* error);

}  // namespace ppc::scripts
