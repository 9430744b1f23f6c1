#include "gdi/font_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "gdi/glyph_cache.h"
#include "gdi/object_table.h"
#include "kernel/diagnostics.h"
#include "kernel/runtime_folder.h"

namespace ppc::gdi {

namespace {

// A font file mapped once for every face made of it, whatever their sizes.
class MappedFontFile {
public:
    explicit MappedFontFile(const std::string& file) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return;
        struct stat status {};
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            void* mapped = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
            if (mapped != MAP_FAILED) {
                bytes_ = static_cast<const FT_Byte*>(mapped);
                size_ = size_t(status.st_size);
            }
        }
        ::close(descriptor);
    }
    ~MappedFontFile() {
        if (bytes_) ::munmap(const_cast<FT_Byte*>(bytes_), size_);
    }
    MappedFontFile(const MappedFontFile&) = delete;
    MappedFontFile& operator=(const MappedFontFile&) = delete;

    const FT_Byte* bytes() const { return bytes_; }
    FT_Long size() const { return FT_Long(size_); }

private:
    const FT_Byte* bytes_ = nullptr;
    size_t size_ = 0;
};

}  // namespace

struct FontFace::Handles {
    // The bytes outlive the face made of them.
    std::shared_ptr<const MappedFontFile> file;
    FT_Face face = nullptr;
    ~Handles() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

constexpr int DefaultCharacterHeight = 12;

// The library outlives every face: the cache is declared after it and so is
// destroyed first.
struct Library {
    FT_Library library = nullptr;
    std::mutex mutex;
    std::map<std::tuple<std::string, LONG, bool, bool>, std::shared_ptr<FontFace>> faces;
    // Each face's key in the glyph cache, for faces that may be kept there.
    std::map<const FontFace*, std::string> cacheKeys;
    std::map<std::string, std::shared_ptr<const MappedFontFile>> files;
    std::set<std::string> failed;

    bool started = false;

    // FreeType is started for the first face that needs a font file: a
    // program whose faces all come from kept glyphs never starts it (its
    // modules' start touches code all over the program).
    FT_Library Started() {
        if (!started) {
            started = true;
            if (FT_Init_FreeType(&library) != 0) library = nullptr;
        }
        return library;
    }
    ~Library() {
        faces.clear();
        files.clear();
        if (library) FT_Done_FreeType(library);
    }
};

Library& TheLibrary() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static Library& library = *new Library;
    return library;
}

int RoundedScale(long value, long numerator, long denominator) {
    if (denominator <= 0) return 0;
    long long product = (long long)value * numerator;
    long long half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

// The average character width in font units, as OS/2 tables before version 3
// define it: lower-case letters and the space weighted by how often they
// occur in English. Later tables average every glyph, which CJK and symbol
// glyphs inflate (Wine's Tahoma says 1226 where the device's says 1000).
long AverageWidthUnits(FT_Face face, const TT_OS2* os2) {
    if (os2 && os2->version != 0xFFFF && os2->version < 3 && os2->xAvgCharWidth > 0) return os2->xAvgCharWidth;
    static constexpr int Weights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                        56, 56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2};
    long total = 0;
    auto advance = [&](char32_t character) {
        FT_Fixed units = 0;
        FT_UInt index = FT_Get_Char_Index(face, character);
        if (index && FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &units) == 0) return long(units);
        return -1L;
    };
    for (int letter = 0; letter < 26; ++letter) {
        long units = advance(U'a' + char32_t(letter));
        if (units < 0) return os2 ? os2->xAvgCharWidth : 0;
        total += units * Weights[letter];
    }
    long space = advance(U' ');
    if (space < 0) return os2 ? os2->xAvgCharWidth : 0;
    total += space * 166;
    return (total + 500) / 1000;
}

// Windows-style vertical metrics come from the OS/2 table's win ascent and
// descent; fonts without one fall back to the horizontal header.
FontMetrics Measure(FT_Face face, LONG logicalHeight, int* emPixels) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* header = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    long unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    long winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    long winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : -face->descender;
    long cellUnits = std::max(1L, winAscent + winDescent);

    FontMetrics metrics;
    int em;
    if (logicalHeight > 0) {
        em = std::max(1, RoundedScale(logicalHeight, unitsPerEm, cellUnits));
        metrics.ascent = RoundedScale(winAscent, logicalHeight, cellUnits);
        metrics.descent = int(logicalHeight) - metrics.ascent;
    } else {
        em = logicalHeight < 0 ? int(std::min<int64_t>(-int64_t(logicalHeight), 0x7FFF)) : DefaultCharacterHeight;
        metrics.ascent = RoundedScale(winAscent, em, unitsPerEm);
        metrics.descent = RoundedScale(winDescent, em, unitsPerEm);
    }
    metrics.height = metrics.ascent + metrics.descent;
    metrics.internalLeading = std::max(0, metrics.height - em);
    if (header) {
        // The line gap the font asks for beyond its win ascent and descent.
        long gap = header->Line_Gap - (cellUnits - (header->Ascender - header->Descender));
        metrics.externalLeading = std::max(0, RoundedScale(gap, em, unitsPerEm));
    }
    metrics.averageWidth = RoundedScale(AverageWidthUnits(face, os2), em, unitsPerEm);
    metrics.maxWidth = RoundedScale(face->max_advance_width, em, unitsPerEm);
    metrics.underlineOffset = std::max(1, RoundedScale(-face->underline_position, em, unitsPerEm));
    metrics.underlineThickness = std::max(1, RoundedScale(face->underline_thickness, em, unitsPerEm));
    metrics.underlineOffset = std::min(metrics.underlineOffset, std::max(1, metrics.descent - metrics.underlineThickness));
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        metrics.strikeOutOffset = RoundedScale(os2->yStrikeoutPosition, em, unitsPerEm);
        metrics.strikeOutThickness = std::max(1, RoundedScale(os2->yStrikeoutSize, em, unitsPerEm));
    } else {
        metrics.strikeOutOffset = metrics.ascent / 3;
    }
    if (os2 && os2->version != 0xFFFF) {
        metrics.firstCharacter = char16_t(os2->usFirstCharIndex);
        metrics.lastCharacter = char16_t(os2->usLastCharIndex);
    }
    *emPixels = em;
    return metrics;
}

bool IsBold(FT_Face face) {
    if (face->style_flags & FT_STYLE_FLAG_BOLD) return true;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 && os2->version != 0xFFFF && os2->usWeightClass >= 600;
}

// One byte a pixel from the rendered bitmap: one bit a pixel normally, or a
// grey strike of an embedded bitmap cut at half intensity.
void CopyInk(FT_GlyphSlot slot, Glyph& glyph) {
    const FT_Bitmap& bitmap = slot->bitmap;
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.rows = int(bitmap.rows);
    glyph.ink.resize(size_t(glyph.width) * size_t(glyph.rows));
    for (int row = 0; row < glyph.rows; ++row) {
        const unsigned char* bits = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        for (int column = 0; column < glyph.width; ++column) {
            bool ink = mono ? (bits[column >> 3] >> (7 - (column & 7))) & 1 : bits[column] >= 128;
            glyph.ink[size_t(row) * size_t(glyph.width) + size_t(column)] = ink;
        }
    }
}

// Simulated bold: the glyph drawn again a pixel to the right, and its
// advance a pixel more.
void Embolden(Glyph& glyph) {
    ++glyph.advance;
    if (glyph.width == 0 || glyph.rows == 0) return;
    const int width = glyph.width + 1;
    std::vector<uint8_t> ink(size_t(width) * size_t(glyph.rows));
    for (int row = 0; row < glyph.rows; ++row)
        for (int column = 0; column < width; ++column) {
            const uint8_t* from = glyph.ink.data() + size_t(row) * size_t(glyph.width);
            bool here = column < glyph.width && from[column];
            bool left = column > 0 && from[column - 1];
            ink[size_t(row) * size_t(width) + size_t(column)] = here || left;
        }
    glyph.width = width;
    glyph.ink = std::move(ink);
}

}  // namespace

FontFace::FontFace(std::unique_ptr<Handles> handles, std::filesystem::path file, int emPixels, FontMetrics metrics,
                   bool emboldened, bool oblique)
    : handles_(std::move(handles)),
      file_(std::move(file)),
      emPixels_(emPixels),
      metrics_(metrics),
      emboldened_(emboldened),
      oblique_(oblique) {
    if (metrics_.averageWidth == 0) metrics_.averageWidth = GlyphFor(U'x').advance;
}

FontFace::FontFace(std::filesystem::path file, int emPixels, FontMetrics metrics, bool emboldened, bool oblique,
                   std::unordered_map<char32_t, Glyph> glyphs)
    : file_(std::move(file)),
      emPixels_(emPixels),
      metrics_(metrics),
      emboldened_(emboldened),
      oblique_(oblique),
      glyphs_(std::move(glyphs)) {}

FontFace::~FontFace() = default;

const Glyph& FontFace::GlyphFor(char32_t character) {
    auto known = glyphs_.find(character);
    if (known != glyphs_.end()) return known->second;
    return glyphs_.emplace(character, LoadGlyph(character, true)).first->second;
}

Glyph FontFace::HintedGlyphFor(char32_t character) { return LoadGlyph(character, false); }

Glyph FontFace::LoadGlyph(char32_t character, bool unhintedWhereTheSame) {
    Glyph glyph;
    if (!handles_ && !OpenHandles()) return glyph;
    renderedSinceKept_ = true;
    FT_Face face = handles_->face;
    FT_UInt index = FT_Get_Char_Index(face, character);
    glyph.present = index != 0;
    // Embedded bitmaps are used where the font has them (Wine's Tahoma has
    // hand-made ones for small sizes), as the platform does; a leaning face
    // needs outlines to lean.
    FT_Int32 flags = FT_LOAD_TARGET_MONO | (oblique_ ? FT_LOAD_NO_BITMAP : 0);
    // Hinting a face without instructions of its own starts the autohinter,
    // whose first glyph costs a survey of the whole face. An embedded bitmap
    // and an outline without contours (a space) come out the same unhinted,
    // so only other outlines are loaded again with hinting.
    bool loaded = false;
    if (unhintedWhereTheSame && FT_Load_Glyph(face, index, flags | FT_LOAD_NO_HINTING) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        loaded = slot->format == FT_GLYPH_FORMAT_BITMAP ||
                 (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours == 0);
    }
    if (!loaded) loaded = FT_Load_Glyph(face, index, flags) == 0;
    if (loaded) {
        FT_GlyphSlot slot = face->glyph;
        if (oblique_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Faces without an italic file lean by about 12 degrees.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        glyph.advance = int((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) CopyInk(slot, glyph);
        if (emboldened_) Embolden(glyph);
    }
    return glyph;
}

namespace {

// The face of the file made anew, its size set; null (told once) when
// FreeType cannot read the file. Under the library's lock.
std::unique_ptr<FontFace::Handles> OpenHandlesOf(Library& library, const std::filesystem::path& file) {
    auto handles = std::make_unique<FontFace::Handles>();
    auto& mapped = library.files[file.string()];
    if (!mapped) mapped = std::make_shared<const MappedFontFile>(file.string());
    handles->file = mapped;
    if (!library.Started() || !mapped->bytes() ||
        FT_New_Memory_Face(library.library, mapped->bytes(), mapped->size(), 0, &handles->face) != 0 ||
        !FT_IS_SCALABLE(handles->face)) {
        if (library.failed.insert(file.string()).second)
            kernel::Warn("font file " + file.string() + " cannot be read by FreeType; text in it cannot be drawn");
        return nullptr;
    }
    return handles;
}

// Only a program of the device keeps glyphs: a library used on its own has no
// runtime folder of its own.
std::optional<std::string> CacheKeyOf(const std::filesystem::path& file, LONG logicalHeight, bool bold,
                                      bool oblique) {
    struct stat status {};
    if (!kernel::RuntimeFolderOpened() || ::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return GlyphCacheKey(file.string(), status, logicalHeight, bold, oblique);
}

std::optional<CachedFace> ReadCachedFace(const std::string& key) {
    const std::optional<std::string> bytes = kernel::ReadRuntimeFile(GlyphCacheFileName(key));
    if (!bytes) return std::nullopt;
    return DecodeGlyphCache(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), key);
}

}  // namespace

bool FontFace::OpenHandles() {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    handles_ = OpenHandlesOf(library, file_);
    if (!handles_) return false;
    FT_Set_Pixel_Sizes(handles_->face, 0, FT_UInt(emPixels_));
    return true;
}

std::shared_ptr<FontFace> OpenFontFace(const std::filesystem::path& file, LONG logicalHeight, bool bold, bool oblique) {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    auto key = std::make_tuple(file.string(), logicalHeight, bold, oblique);
    if (auto known = library.faces.find(key); known != library.faces.end()) return known->second;

    static std::once_flag keptAtExit;
    const std::optional<std::string> cacheKey = CacheKeyOf(file, logicalHeight, bold, oblique);
    if (cacheKey) std::call_once(keptAtExit, [] { std::atexit(KeepRenderedGlyphs); });
    if (cacheKey) {
        if (std::optional<CachedFace> cached = ReadCachedFace(*cacheKey)) {
            auto face = std::make_shared<FontFace>(file, cached->emPixels, cached->metrics, cached->emboldened, oblique,
                                                   std::move(cached->glyphs));
            library.faces.emplace(key, face);
            library.cacheKeys.emplace(face.get(), *cacheKey);
            return face;
        }
    }
    std::unique_ptr<FontFace::Handles> handles = OpenHandlesOf(library, file);
    if (!handles) return nullptr;
    int em = 0;
    FontMetrics metrics = Measure(handles->face, logicalHeight, &em);
    FT_Set_Pixel_Sizes(handles->face, 0, FT_UInt(em));
    bool emboldened = bold && !IsBold(handles->face);
    if (emboldened) {
        metrics.averageWidth += metrics.averageWidth > 0 ? 1 : 0;
        metrics.maxWidth += 1;
    }
    auto face = std::make_shared<FontFace>(std::move(handles), file, em, metrics, emboldened, oblique);
    library.faces.emplace(key, face);
    if (cacheKey) library.cacheKeys.emplace(face.get(), *cacheKey);
    return face;
}

void KeepRenderedGlyphs() {
    // Glyphs are rendered under the drawing lock: a thread still drawing as
    // the program ends finishes its call first.
    const DrawingLock drawing;
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    for (const auto& [description, face] : library.faces) {
        const auto cacheKey = library.cacheKeys.find(face.get());
        if (cacheKey == library.cacheKeys.end() || !face->RenderedSinceKept()) continue;
        if (face->Glyphs().size() > MostCachedGlyphs) continue;
        const std::string bytes = EncodeGlyphCache(cacheKey->second, face->Metrics(), face->EmPixels(),
                                                   face->Emboldened(), face->Glyphs());
        if (bytes.size() <= LargestGlyphCacheFile &&
            kernel::ReplaceRuntimeFile(GlyphCacheFileName(cacheKey->second), bytes))
            face->Kept();
    }
}

}  // namespace ppc::gdi
