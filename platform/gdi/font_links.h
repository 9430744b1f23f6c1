// A selected face with the faces linked to it, as the platform links fonts:
// a character the face lacks is drawn from the first linked face that has
// it, opened by the same height rule and weight as the selected face (a
// linked file without bold emboldened) and set on its baseline. Metrics, and
// the box for a character no face has, stay the selected face's.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ce/gdi.h"
#include "gdi/font_faces.h"

namespace ppc::gdi {

class LinkedFace {
public:
    // The linked faces are opened when a character is first missing, so that
    // a text the selected face draws alone opens no other file.
    LinkedFace(std::shared_ptr<FontFace> face, std::filesystem::path file, LONG logicalHeight, bool bold, bool oblique);

    const FontMetrics& Metrics() const { return face_->Metrics(); }
    // The glyph of the face that draws the character.
    const Glyph& GlyphFor(char32_t character) {
        if (character >= latin_.size()) return Find(character);
        const Glyph*& known = latin_[character];
        if (!known) {
            known = &Find(character);
            if (known->advance > UnknownAdvance && known->advance <= INT16_MAX)
                latinAdvances_[character] = int16_t(known->advance);
        }
        return *known;
    }
    int Advance(char32_t character) {
        if (character < latinAdvances_.size() && latinAdvances_[character] != UnknownAdvance)
            return latinAdvances_[character];
        return GlyphFor(character).advance;
    }
    // Measuring adds up advances character by character: the advances of the
    // Latin characters found so far, UnknownAdvance for the others, one load
    // each (LatinCount of them).
    static constexpr int16_t UnknownAdvance = INT16_MIN;
    static constexpr char16_t LatinCount = 0x250;
    const int16_t* LatinAdvances() const { return latinAdvances_.data(); }

private:
    const Glyph& Find(char32_t character);
    const Glyph& FromLinks(char32_t character, const Glyph& missing);

    std::shared_ptr<FontFace> face_;
    std::filesystem::path file_;
    LONG logicalHeight_;
    bool bold_;
    bool oblique_;
    std::optional<std::vector<std::shared_ptr<FontFace>>> links_;
    // Characters the selected face lacks, and the glyph drawn for each.
    std::unordered_map<char32_t, const Glyph*> linked_;
    // Latin, with its supplements and extensions, found once: measuring and
    // drawing ask for them character by character. Null until asked for.
    std::array<const Glyph*, LatinCount> latin_{};
    // Their advances, where they fit 16 bits; UnknownAdvance until found
    // (or when they do not fit).
    std::array<int16_t, LatinCount> latinAdvances_ = [] {
        std::array<int16_t, LatinCount> unknown;
        unknown.fill(UnknownAdvance);
        return unknown;
    }();
};

// The face that draws a logical font, with its links: its file found by face
// name and weight (600 and above is bold, 0 is normal). Null when there is no
// font at all.
std::shared_ptr<LinkedFace> FaceForFont(const LOGFONT& font);

}  // namespace ppc::gdi
