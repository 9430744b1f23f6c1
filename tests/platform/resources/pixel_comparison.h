// Exact comparison of pixels for the loader's tests. On a difference the
// actual and expected pictures are written as PPM files into the test's
// temporary folder, and the failure names them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace ppc::resources::testing {

inline std::string WritePpm(const std::string& name, int width, int height, std::span<const uint32_t> pixels) {
    std::string path = ::testing::TempDir() + name + ".ppm";
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t colour : pixels) {
        out.put(char(colour & 0xFF)).put(char((colour >> 8) & 0xFF)).put(char((colour >> 16) & 0xFF));
    }
    return path;
}

// Pixels are COLORREF values, rows from the top.
inline ::testing::AssertionResult SamePixels(const std::string& name, int width, int height,
                                             std::span<const uint32_t> actual,
                                             std::span<const uint32_t> expected) {
    if (std::ranges::equal(actual, expected)) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    if (actual.size() == expected.size()) {
        for (size_t i = 0; i < actual.size(); ++i) {
            if (actual[i] != expected[i]) {
                failure << "first difference at (" << i % size_t(width) << ", " << i / size_t(width) << "): 0x"
                        << std::hex << actual[i] << " instead of 0x" << expected[i] << std::dec << "; ";
                break;
            }
        }
    } else {
        failure << actual.size() << " pixels instead of " << expected.size() << "; ";
        return failure;
    }
    failure << "actual " << WritePpm(name + "_actual", width, height, actual) << ", expected "
            << WritePpm(name + "_expected", width, height, expected);
    return failure;
}

}  // namespace ppc::resources::testing
