// Characters a face lacks, drawn from the faces linked to it.
#include "gdi/font_links.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "gdi/font_finder.h"

namespace ppc::gdi {
namespace {

// C0 and C1 controls show as the selected face's box, as they do without
// links: no face draws them, and asking would open every linked file.
bool IsControl(char32_t character) { return character < 0x20 || (character >= 0x7F && character < 0xA0); }

std::u16string FaceName(const LOGFONT& font) {
    std::u16string name;
    for (WCHAR c : font.lfFaceName) {
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

// The face of each font description met so far (name, bold, height,
// leaning), while the font findings stay the same: a program that makes and
// deletes a font for every line looks for no file.
struct Described {
    std::mutex mutex;
    std::map<std::tuple<std::u16string, bool, LONG, bool>, std::shared_ptr<LinkedFace>> faces;
    uint64_t generation = 0;
    // The description asked for last, looked at before the map: a list draws
    // entry after entry in one font.
    LOGFONT lastFont{};
    std::shared_ptr<LinkedFace> last;
};

// Whether two descriptions ask for the same face: the same name, boldness,
// height and leaning.
bool SameFace(const LOGFONT& one, const LOGFONT& other) {
    if ((one.lfWeight >= 600) != (other.lfWeight >= 600) || one.lfHeight != other.lfHeight ||
        (one.lfItalic != 0) != (other.lfItalic != 0)) {
        return false;
    }
    for (size_t index = 0; index < std::size(one.lfFaceName); ++index) {
        if (one.lfFaceName[index] != other.lfFaceName[index]) return false;
        if (one.lfFaceName[index] == 0) return true;
    }
    return true;
}

Described& TheDescribed() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static Described& described = *new Described;
    return described;
}

}  // namespace

LinkedFace::LinkedFace(std::shared_ptr<FontFace> face, std::filesystem::path file, LONG logicalHeight, bool bold,
                       bool oblique)
    : face_(std::move(face)), file_(std::move(file)), logicalHeight_(logicalHeight), bold_(bold), oblique_(oblique) {}

const Glyph& LinkedFace::Find(char32_t character) {
    const Glyph& own = face_->GlyphFor(character);
    if (own.present || IsControl(character)) return own;
    return FromLinks(character, own);
}

const Glyph& LinkedFace::FromLinks(char32_t character, const Glyph& missing) {
    if (auto known = linked_.find(character); known != linked_.end()) return *known->second;
    if (!links_) {
        links_.emplace();
        for (const std::filesystem::path& file : FindLinkedFontFiles(bold_)) {
            if (file == file_) continue;
            if (auto link = OpenFontFace(file, logicalHeight_, bold_, oblique_)) links_->push_back(std::move(link));
        }
    }
    const Glyph* drawn = &missing;
    for (const std::shared_ptr<FontFace>& link : *links_) {
        const Glyph& glyph = link->GlyphFor(character);
        if (glyph.present) {
            drawn = &glyph;
            break;
        }
    }
    linked_.emplace(character, drawn);
    return *drawn;
}

std::shared_ptr<LinkedFace> FaceForFont(const LOGFONT& font) {
    Described& described = TheDescribed();
    const uint64_t generation = FontFindingsGeneration();
    bool bold = font.lfWeight >= 600;
    bool oblique = font.lfItalic != 0;
    std::tuple<std::u16string, bool, LONG, bool> key;
    {
        std::lock_guard lock(described.mutex);
        if (described.generation != generation) {
            described.faces.clear();
            described.last.reset();
            described.generation = generation;
        }
        if (described.last && SameFace(described.lastFont, font)) return described.last;
        key = std::make_tuple(FaceName(font), bold, font.lfHeight, oblique);
        if (auto known = described.faces.find(key); known != described.faces.end()) {
            described.lastFont = font;
            described.last = known->second;
            return known->second;
        }
    }
    auto file = FindFontFile(std::get<0>(key), bold);
    if (!file) return nullptr;
    auto face = OpenFontFace(*file, font.lfHeight, bold, oblique);
    if (!face) return nullptr;
    auto linked = std::make_shared<LinkedFace>(std::move(face), *file, font.lfHeight, bold, oblique);
    std::lock_guard lock(described.mutex);
    if (described.generation == generation) described.faces.emplace(std::move(key), linked);
    return linked;
}

}  // namespace ppc::gdi
