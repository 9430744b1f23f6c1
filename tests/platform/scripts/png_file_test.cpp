/*
 * Checks that a surface written as PNG reads back pixel for pixel, and that failed reads and
 * writes return an error text and leave no files behind. Each test works in a folder of its own
 * process, which is removed only when the test passes. Pictures come from a computed pattern, and
 * on a mismatch both versions are dumped in a simpler format that does not depend on the PNG code.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scripts/png_file.h"

namespace ppc::scripts {
namespace {

namespace fs = std::filesystem;

class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's files.
        folder_ = fs::path(::testing::TempDir()) / ("png_file_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // After a failure the folder stays, because the message names pictures inside it.
        if (!HasFailure()) fs::remove_all(folder_);
    }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // Written without the code under test, so a failure can be looked at.
    std::string DumpPpm(const gdi::Surface& surface, const std::string& name) const {
        const std::string path = PathOf(name);
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << surface.width << " " << surface.height << "\n255\n";
        for (const uint32_t colour : surface.pixels) {
            // The red channel is the lowest byte of a pixel and is written first, which is the
            // order PPM expects.
            out.put(char(colour & 0xFF)).put(char((colour >> 8) & 0xFF)).put(char((colour >> 16) & 0xFF));
        }
        return path;
    }

    fs::path folder_;
};

// Every channel differs from the others and from pixel to pixel, so a swapped
// channel, a lost row or an offset shows.
gdi::Surface Pattern(int width, int height) {
    gdi::Surface surface(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // In the 5 by 3 picture each channel stays within one byte. Pixel (1, 2), for example,
            // has red 51, green 122 and blue 233, which makes 0x00E97A33.
            const uint32_t red = uint32_t(x * 50 + 1), green = uint32_t(y * 60 + 2), blue = uint32_t(255 - x * 20 - y);
            surface.Set(x, y, red | green << 8 | blue << 16);
        }
    }
    return surface;
}

TEST_F(PngFileTest, RoundTripKeepsEveryPixel) {
    const gdi::Surface written = Pattern(5, 3);
    const std::string path = PathOf("pattern.png");
    std::string error;
    ASSERT_TRUE(WritePng(written, path, &error)) << error;
    // Writing again replaces the file.
    ASSERT_TRUE(WritePng(written, path, &error)) << error;
    // The name with ".partial" must be gone once a write has succeeded.
    EXPECT_FALSE(fs::exists(path + ".partial"));

    const std::optional<gdi::Surface> read = ReadPng(path, &error);
    ASSERT_TRUE(read) << error;
    // The dimensions are checked first, since a 3 by 5 picture would have as many pixels as a 5 by
    // 3 one.
    ASSERT_EQ(read->width, written.width);
    ASSERT_EQ(read->height, written.height);
    // The dumps are made only if the comparison fails, because the message is not evaluated
    // otherwise.
    EXPECT_EQ(read->pixels, written.pixels) << "expected " << DumpPpm(written, "expected.ppm") << ", read "
                                            << DumpPpm(*read, "actual.ppm");
}

TEST_F(PngFileTest, WriteErrorsNameThePathAndLeaveNothing) {
    std::string error;
    // The folder in this path is never created, so the file cannot be opened for writing.
    const std::string unwritable = PathOf("no-such-folder/shot.png");
    EXPECT_FALSE(WritePng(Pattern(2, 2), unwritable, &error));
    EXPECT_NE(error.find("\"" + unwritable + "\""), std::string::npos) << error;

    const std::string path = PathOf("bad.png");
    gdi::Surface inconsistent(4, 4);
    // The surface still claims 4 by 4 but now holds 3 pixels; writing it by its dimensions would
    // read past the end.
    inconsistent.pixels.resize(3);
    // Clearing the text ensures that a message found afterwards comes from the next call.
    error.clear();
    EXPECT_FALSE(WritePng(inconsistent, path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WritePng(gdi::Surface(), path, &error));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".partial"));
}

TEST_F(PngFileTest, ReadErrorsAreClear) {
    std::string error;
    const std::string missing = PathOf("missing.png");
    EXPECT_FALSE(ReadPng(missing, &error));
    EXPECT_NE(error.find("\"" + missing + "\""), std::string::npos) << error;

    const std::string text = PathOf("notes.png");
    std::ofstream(text) << "not an image at all";
    EXPECT_FALSE(ReadPng(text, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;

    const std::string tiny = PathOf("tiny.png");
    // Three bytes that begin like a PNG but are shorter than its 8-byte signature, so the length
    // has to be checked as well as the contents.
    std::ofstream(tiny) << "\x89PN";
    EXPECT_FALSE(ReadPng(tiny, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;

    // A PNG cut short fails inside libpng: that too is an error, not a crash.
    const std::string cut = PathOf("cut.png");
    ASSERT_TRUE(WritePng(Pattern(40, 40), cut, &error)) << error;
    // Half of the file still includes the signature, so the failure comes later than in the two
    // cases above.
    fs::resize_file(cut, fs::file_size(cut) / 2);
    error.clear();
    EXPECT_FALSE(ReadPng(cut, &error));
    EXPECT_NE(error.find("\"" + cut + "\""), std::string::npos) << error;
}

}  // namespace
}  // namespace ppc::scripts
