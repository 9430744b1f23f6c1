// The glyph cache's file: a header, the key, the metrics, then each glyph
// with its ink, in the host's byte order (the file never leaves the machine).
#include "gdi/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ppc::gdi {
namespace {

// Turns a face's metrics and rendered glyphs into one block of bytes and back, and makes the key
// and file name it is kept under. Encoding appends fields through Writer with no tags or
// separators, and decoding takes them through Reader in the same order, so the two must change
// together. Decoding trusts no field: each is checked before it is used, and a single mismatch
// rejects the whole block, leaving the caller with no face rather than part of one. The file name
// is just a hash, so the key stored inside decides whether a block belongs to a face.
constexpr char Magic[8] = {'P', 'P', 'C', 'G', 'L', 'Y', 'P', 'H'};
// Changed whenever what a glyph is or how it is rendered changes.
constexpr uint32_t FormatVersion = 1;

// Number and Count each append four raw bytes; what they mean depends on their position alone.
class Writer {
public:
    void Bytes(const void* data, size_t size) { text_.append(static_cast<const char*>(data), size); }
    void Number(int32_t value) { Bytes(&value, sizeof value); }
    void Count(uint32_t value) { Bytes(&value, sizeof value); }
    // Moves the text out, so it is the last call on a Writer.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// A cursor over bytes it does not own. position_ never passes the end, which keeps the
// subtractions below from wrapping.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Bytes(void* data, size_t size) {
        // Compares with what is left instead of adding to position_, so a huge size cannot
        // overflow. On failure neither the data nor the position changes.
        if (bytes_.size() - position_ < size) return false;
        std::memcpy(data, bytes_.data() + position_, size);
        position_ += size;
        return true;
    }
    bool Number(int32_t& value) { return Bytes(&value, sizeof value); }
    bool Count(uint32_t& value) { return Bytes(&value, sizeof value); }
    // Returns a view into the caller's bytes, not a copy. Too few bytes give an empty span, as
    // does a size of 0, so callers compare the size they got with the one they asked for.
    std::span<const uint8_t> Take(size_t size) {
        if (bytes_.size() - position_ < size) return {};
        std::span<const uint8_t> taken = bytes_.subspan(position_, size);
        position_ += size;
        return taken;
    }
    bool AtEnd() const { return position_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// The metrics the file holds, in its order.
constexpr int FontMetrics::*MetricMembers[] = {
    &FontMetrics::height,          &FontMetrics::ascent,          &FontMetrics::descent,
    &FontMetrics::internalLeading, &FontMetrics::externalLeading, &FontMetrics::averageWidth,
    &FontMetrics::maxWidth,        &FontMetrics::underlineOffset, &FontMetrics::underlineThickness,
    &FontMetrics::strikeOutOffset, &FontMetrics::strikeOutThickness,
};

}  // namespace

// A changed font file, face setting or FreeType version gives another key, so old files simply
// stop matching. The path is appended outside the fixed buffer, so its length is not limited by
// it.
std::string GlyphCacheKey(const std::string& path, const struct stat& file, LONG logicalHeight, bool bold,
                          bool oblique) {
    char fields[256];
    std::snprintf(fields, sizeof fields, "freetype %d.%d.%d|%llu|%llu|%lld|%lld.%09ld|%lld.%09ld|%ld|%d|%d|",
                  FREETYPE_MAJOR, FREETYPE_MINOR, FREETYPE_PATCH, static_cast<unsigned long long>(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino), static_cast<long long>(file.st_size),
                  static_cast<long long>(file.st_mtim.tv_sec), file.st_mtim.tv_nsec,
                  static_cast<long long>(file.st_ctim.tv_sec), file.st_ctim.tv_nsec, long(logicalHeight), bold ? 1 : 0,
                  oblique ? 1 : 0);
    return fields + path;
}

std::string GlyphCacheFileName(const std::string& key) {
    uint64_t hash = 1469598103934665603ull;
    // The byte is unsigned so that path characters above 0x7F hash alike whether char is signed or
    // not; the product wraps modulo 2^64.
    for (const unsigned char byte : key) hash = (hash ^ byte) * 1099511628211ull;
    char name[40];
    // Padding to 16 digits makes each name 23 characters long.
    std::snprintf(name, sizeof name, "glyphs-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// Limits are not checked here; a face beyond those DecodeGlyphCache tests is written but not read
// back.
std::string EncodeGlyphCache(const std::string& key, const FontMetrics& metrics, int emPixels, bool emboldened,
                             const std::unordered_map<char32_t, Glyph>& glyphs) {
    Writer out;
    out.Bytes(Magic, sizeof Magic);
    out.Count(FormatVersion);
    out.Count(uint32_t(key.size()));
    out.Bytes(key.data(), key.size());
    for (const auto member : MetricMembers) out.Number(metrics.*member);
    out.Count(metrics.firstCharacter);
    out.Count(metrics.lastCharacter);
    out.Number(emPixels);
    out.Count(emboldened ? 1 : 0);
    out.Count(uint32_t(glyphs.size()));
    // In the order of the characters: the same glyphs make the same file.
    std::vector<const std::pair<const char32_t, Glyph>*> ordered;
    ordered.reserve(glyphs.size());
    // Pointers avoid copying each glyph's ink, and hold because the map does not change meanwhile.
    for (const auto& entry : glyphs) ordered.push_back(&entry);
    std::sort(ordered.begin(), ordered.end(), [](auto* one, auto* other) { return one->first < other->first; });
    for (const auto* entry : ordered) {
        const char32_t character = entry->first;
        const Glyph& glyph = entry->second;
        out.Count(uint32_t(character));
        out.Number(glyph.left);
        out.Number(glyph.top);
        out.Number(glyph.width);
        out.Number(glyph.rows);
        out.Number(glyph.advance);
        out.Count(glyph.present ? 1 : 0);
        // No length is written: the reader expects exactly width times rows bytes.
        out.Bytes(glyph.ink.data(), glyph.ink.size());
    }
    return out.Take();
}

std::optional<CachedFace> DecodeGlyphCache(std::span<const uint8_t> bytes, const std::string& key) {
    if (bytes.size() > LargestGlyphCacheFile) return std::nullopt;
    Reader in(bytes);
    char magic[sizeof Magic];
    uint32_t version = 0, keySize = 0;
    // The order matters: each value is read before it is tested, and nothing after the version is
    // interpreted unless the version matches.
    if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, Magic, sizeof Magic) != 0 || !in.Count(version) ||
        version != FormatVersion || !in.Count(keySize) || keySize != key.size()) {
        return std::nullopt;
    }
    const std::span<const uint8_t> storedKey = in.Take(keySize);
    // The sizes are compared first, so memcmp never runs past a truncated key.
    if (storedKey.size() != keySize || std::memcmp(storedKey.data(), key.data(), keySize) != 0) return std::nullopt;
    CachedFace face;
    face.key = key;
    FontMetrics& metrics = face.metrics;
    for (const auto member : MetricMembers) {
        int32_t value = 0;
        if (!in.Number(value)) return std::nullopt;
        metrics.*member = value;
    }
    uint32_t first = 0, last = 0, emboldened = 0, count = 0;
    int32_t em = 0;
    // The character limits make the char16_t casts below lossless, and the count is bounded before
    // it sizes the reserve.
    if (!in.Count(first) || !in.Count(last) || first > 0xFFFF || last > 0xFFFF || !in.Number(em) || em <= 0 ||
        em > 0x7FFF || !in.Count(emboldened) || emboldened > 1 || !in.Count(count) || count > MostCachedGlyphs) {
        return std::nullopt;
    }
    metrics.firstCharacter = char16_t(first);
    metrics.lastCharacter = char16_t(last);
    face.emPixels = em;
    face.emboldened = emboldened == 1;
    face.glyphs.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t character = 0, present = 0;
        Glyph glyph;
        // Sides are 0 to 512, while offsets and the advance may be negative, from -512 to 512.
        if (!in.Count(character) || character > 0x10FFFF || !in.Number(glyph.left) || !in.Number(glyph.top) ||
            !in.Number(glyph.width) || !in.Number(glyph.rows) || !in.Number(glyph.advance) || !in.Count(present) ||
            present > 1 || glyph.width < 0 || glyph.rows < 0 || glyph.width > LargestCachedGlyphSide ||
            glyph.rows > LargestCachedGlyphSide || glyph.left < -LargestCachedGlyphSide ||
            glyph.left > LargestCachedGlyphSide || glyph.top < -LargestCachedGlyphSide ||
            glyph.top > LargestCachedGlyphSide || glyph.advance < -LargestCachedGlyphSide ||
            glyph.advance > LargestCachedGlyphSide) {
            return std::nullopt;
        }
        glyph.present = present == 1;
        // A 10 by 12 glyph takes 120 bytes. With both sides at most 512 the product is at most
        // 262144, so it cannot overflow.
        const size_t inkSize = size_t(glyph.width) * size_t(glyph.rows);
        const std::span<const uint8_t> ink = in.Take(inkSize);
        if (ink.size() != inkSize) return std::nullopt;
        // Ink is one byte per pixel, 0 or 1.
        for (uint8_t value : ink)
            if (value > 1) return std::nullopt;
        glyph.ink.assign(ink.begin(), ink.end());
        // emplace reports a character that is already there, so a duplicate rejects the file.
        if (!face.glyphs.emplace(char32_t(character), std::move(glyph)).second) return std::nullopt;
    }
    // Leftover bytes mean the counts do not describe the whole file.
    if (!in.AtEnd()) return std::nullopt;
    return face;
}

}  // namespace ppc::gdi
