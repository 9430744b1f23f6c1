// The glyph cache's file: what is written is read back whole, and a file that
// is cut short, damaged, beyond its limits or of another face is not taken.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/glyph_cache.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

// The three glyphs differ in kind: one with ink (3 x 2, so six ink bytes, row after row), one
// present that is given no size and no ink, and one never marked present that still carries a 1 x
// 1 ink. A round trip that dropped ink, or the present flag, would show on at least one of them.
CachedFace SampleFace() {
    CachedFace face;
    face.key = "freetype 2.13.2|1|2|3|4.000000005|6.000000007|-11|0|0|/fonts/tahoma.ttf";
    face.metrics.height = 13, face.metrics.ascent = 11, face.metrics.descent = 2, face.metrics.averageWidth = 5;
    face.metrics.firstCharacter = 0x20, face.metrics.lastCharacter = 0xFFFC;
    face.emPixels = 11;
    face.emboldened = true;
    Glyph a;
    a.left = 1, a.top = 7, a.width = 3, a.rows = 2, a.advance = 6, a.present = true;
    a.ink = {1, 0, 1, 0, 1, 0};
    Glyph space;
    space.advance = 3, space.present = true;
    Glyph missing;
    missing.width = 1, missing.rows = 1, missing.advance = 4, missing.ink = {1};
    face.glyphs = {{U'a', a}, {U' ', space}, {0x4E00, missing}};
    return face;
}

// The span only views the string's memory, so the string must outlive it; callers pass named
// strings, never a temporary.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(GlyphCache, WhatIsWrittenIsReadBackWhole) {
    const CachedFace face = SampleFace();
    const std::string bytes = EncodeGlyphCache(face);
    const std::optional<CachedFace> read = DecodeGlyphCache(Bytes(bytes), face.key);
    // The test must stop here on an empty result, because the lines below dereference it.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->metrics.height, 13);
    EXPECT_EQ(read->metrics.ascent, 11);
    EXPECT_EQ(read->metrics.averageWidth, 5);
    EXPECT_EQ(read->metrics.lastCharacter, 0xFFFC);
    EXPECT_EQ(read->emPixels, 11);
    EXPECT_TRUE(read->emboldened);
    ASSERT_EQ(read->glyphs.size(), 3u);
    EXPECT_EQ(read->glyphs, face.glyphs);
}

TEST(GlyphCache, AFileThatIsNotWholeOrNotOfTheFaceIsNotTaken) {
    const CachedFace face = SampleFace();
    const std::string good = EncodeGlyphCache(face);
    // Where the first glyph's fields start: after the header, the key, the
    // metrics (13 numbers), the em size, emboldening and the count.
    const size_t firstGlyph = 8 + 4 + 4 + face.key.size() + 13 * 4 + 4 + 4 + 4;
    // Patches four bytes in a copy, so the good file stays intact for the next case. The copy
    // through memcpy works at any offset, which matters because the key's length decides whether
    // later fields are aligned.
    auto with = [&](size_t offset, int32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    auto withByte = [&](size_t offset, char value) {
        std::string bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string key;
    };
    // Offsets count from firstGlyph. Backwards, the count is at -4 and the em size at -12, with
    // emboldening between them; forwards, character, left and top take 12 bytes, so the width is
    // at +12. A count of 4 is within the limit but one more than the three glyphs stored.
    const Case refused[] = {
        {"empty", "", face.key},
        {"cut short by a byte", good.substr(0, good.size() - 1), face.key},
        {"cut within the header", good.substr(0, 10), face.key},
        {"a byte more", good + "x", face.key},
        {"another magic", withByte(0, 'Q'), face.key},
        {"another format", with(8, 2), face.key},
        {"another face's key", good, face.key.substr(0, face.key.size() - 1) + "X"},
        {"a key of another length", good, face.key + "/other"},
        {"a width beyond the limit", with(firstGlyph + 12, LargestCachedGlyphSide + 1), face.key},
        {"a negative width", with(firstGlyph + 12, -1), face.key},
        {"more glyphs than the limit", with(firstGlyph - 4, int32_t(MostCachedGlyphs + 1)), face.key},
        {"more glyphs than the file holds", with(firstGlyph - 4, 4), face.key},
        {"a character beyond Unicode", with(firstGlyph, 0x110000), face.key},
        {"no em size", with(firstGlyph - 12, 0), face.key},
    };
    for (const Case& test : refused) EXPECT_FALSE(DecodeGlyphCache(Bytes(test.bytes), test.key)) << test.what;

    // Ink other than 0 and 1, wherever the glyph with ink is.
    for (size_t offset = firstGlyph; offset < good.size(); ++offset) {
        std::string bytes = good;
        // A byte of 1 may also belong to another field, such as a glyph's left or present, so the
        // changed file may still be accepted. That is why the check asks only that no ink above 1
        // comes out, not that decoding fails.
        if (bytes[offset] != 1) continue;
        bytes[offset] = 2;
        const auto read = DecodeGlyphCache(Bytes(bytes), face.key);
        if (read) {
            for (const auto& [character, glyph] : read->glyphs)
                for (uint8_t value : glyph.ink) EXPECT_LE(value, 1) << "offset " << offset;
        }
    }
}

}  // namespace
}  // namespace ppc::gdi::testing
