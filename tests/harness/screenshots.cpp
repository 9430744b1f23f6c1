// Pictures a test reads, and the actual screen kept when it fails.
#include "screenshots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "scripts/png_file.h"
#include "program.h"

namespace ppc::testing {

gdi::Surface ReadScreenshot(const std::filesystem::path& file) {
    std::string error;
    auto image = scripts::ReadPng(file.string(), &error);
    if (!image) {
        ADD_FAILURE() << file << ": " << error;
        return gdi::Surface(240, 320);
    }
    return *image;
}

Picture ReadBitmapFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    Picture picture;
    // The file header (14 bytes) and the info header (40 bytes) come before the pixels, so a file
    // of 54 bytes or fewer has none; the fixed offsets read below lie within those headers.
    if (bytes.size() <= 54) {
        ADD_FAILURE() << file << " is no bitmap file";
        return picture;
    }
    // Numbers in the file are little-endian: the lowest byte comes first.
    auto dword = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    if (bytes[28] != 24) {
        ADD_FAILURE() << file << " has " << int(bytes[28]) << " bits a pixel, not 24";
        return picture;
    }
    picture.width = int(dword(18));
    const int32_t height = int32_t(dword(22));  // negative: rows from the top
    picture.height = height < 0 ? -height : height;
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    const size_t stride = (size_t(picture.width) * 3 + 3) & ~size_t(3);
    const uint32_t offset = dword(10);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // With a positive height the bottom row is stored first: of 10 rows, y = 0 is read
            // from stored row 9.
            const size_t row = height > 0 ? size_t(picture.height - 1 - y) : size_t(y);
            const size_t at = offset + row * stride + size_t(x) * 3;
            // The file holds blue, green, red. A pixel past the end of a short file becomes 0, so
            // the picture still has width * height entries.
            picture.pixels.push_back(at + 2 < bytes.size() ? Colour(bytes[at + 2], bytes[at + 1], bytes[at]) : 0);
        }
    return picture;
}

std::string Shot(const DeviceFolder& device, const std::string& name) { return "snap " + device.Path(name).string() + "\n"; }

// Each name in `shots` must be one the script writes through Shot for the same device. A wrong
// exit code is recorded as a failure, but the shots are still read.
std::vector<gdi::Surface> RunAndRead(const std::string& program, const DeviceFolder& device, const std::string& script,
                                     const std::vector<std::string>& shots) {
    const ProgramRun run = RunProgram(program, {}, device.Environment(script));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::vector<gdi::Surface> screens;
    for (const std::string& name : shots) screens.push_back(ReadScreenshot(device.Path(name)));
    return screens;
}

void KeepOnFailure(const std::filesystem::path& screenshot, const std::string& label) {
    if (!::testing::Test::HasFailure() || !std::filesystem::exists(screenshot)) return;
    const std::filesystem::path kept = std::filesystem::current_path() / ("actual-" + label + ".png");
    // A picture kept under the same label by an earlier run is replaced.
    std::filesystem::copy_file(screenshot, kept, std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << "the actual screen is kept in " << kept;
}

}  // namespace ppc::testing
