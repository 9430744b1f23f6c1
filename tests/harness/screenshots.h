// Pictures a test reads: the device's screenshots (PNG), the programs' own
// bitmap files, and the actual screen kept beside the test when it fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "device_folder.h"
#include "gdi/surface.h"

namespace ppc::testing {

// A screen pixel as the display keeps it: the platform's 0x00BBGGRR.
constexpr uint32_t Colour(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

// A screenshot the device wrote; a blank 240 x 320 screen and a test
// failure naming the file when it cannot be read.
gdi::Surface ReadScreenshot(const std::filesystem::path& file);

// A 24-bit BMP file of a program's resources, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};
Picture ReadBitmapFile(const std::filesystem::path& file);

// The script line that writes the screen as NAME beside the device.
std::string Shot(const DeviceFolder& device, const std::string& name);
// Runs the program with the script to its end (exit code 0 expected) and
// reads the shots it took, by name.
std::vector<gdi::Surface> RunAndRead(const std::string& program, const DeviceFolder& device, const std::string& script,
                                     const std::vector<std::string>& shots);

// When the running test has failed, copies the screenshot into the test's
// working folder as "actual-LABEL.png" and says where.
void KeepOnFailure(const std::filesystem::path& screenshot, const std::string& label);

}  // namespace ppc::testing
