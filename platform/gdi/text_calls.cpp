// Text colours, background mode and ExtTextOut.
#include <algorithm>
#include <numeric>
#include <string>

#include "ce/kernel.h"
#include "gdi/canvas.h"
#include "gdi/fonts.h"
#include "gdi/object_table.h"
#include "gdi/text_painter.h"
#include "kernel/diagnostics.h"

using namespace ppc::gdi;

namespace {

// Text this far out cannot reach any surface; skipping it keeps the
// arithmetic of glyph positions far from overflowing.
constexpr int FarAway = 1 << 28;

}  // namespace

// Keeps only the low 24 bits, so a stored colour can never equal CLR_INVALID and that result
// always means a bad handle: 0xFF123456 is stored as 0x123456.
COLORREF SetTextColor(HDC context, COLORREF colour) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return CLR_INVALID;
    COLORREF previous = target->textColour;
    target->textColour = colour & 0xFFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC context) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    return target ? target->textColour : CLR_INVALID;
}

// ExtTextOut reads this colour twice: for an ETO_OPAQUE rectangle, whatever the background mode,
// and for the box behind the text in OPAQUE mode.
COLORREF SetBkColor(HDC context, COLORREF colour) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return CLR_INVALID;
    COLORREF previous = target->backgroundColour;
    target->backgroundColour = colour & 0xFFFFFF;
    return previous;
}

int SetBkMode(HDC context, int mode) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return 0;
    // Neither mode is 0, so 0 stays free to report failure; a refused mode leaves the old one in
    // place.
    if (mode != OPAQUE && mode != TRANSPARENT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int previous = target->backgroundMode;
    target->backgroundMode = mode;
    return previous;
}

int GetBkMode(HDC context) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    return target ? target->backgroundMode : 0;
}

BOOL ExtTextOut(HDC context, int x, int y, UINT options, const RECT* rectangle, LPCWSTR text, UINT count,
                const int* spacing) {
    auto lock = LockDrawing();
    auto target = Require<Context>(context);
    if (!target) return FALSE;
    if (options & ~UINT(ETO_OPAQUE | ETO_CLIPPED)) {
        ppc::kernel::NotImplemented("ExtTextOut", std::to_string(x) + "," + std::to_string(y) + " options " +
                                                      std::to_string(options));
        return FALSE;
    }
    // A null text is fine with a count of 0: such a call just fills the rectangle, and needs no
    // font.
    if (count > 0 && !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Looked up before anything is painted, so a call that fails here leaves the surface
    // untouched.
    LinkedFace* face = nullptr;
    if (count > 0) {
        face = SelectedFace(*target);
        if (!face) return FALSE;
    }
    Canvas canvas(*target);
    if (rectangle && (options & ETO_OPAQUE)) canvas.Fill(*rectangle, target->backgroundColour);
    // Narrows the canvas for both later steps, the background box and the glyphs.
    if (rectangle && (options & ETO_CLIPPED)) canvas.Restrict(*rectangle);
    // Tested after the fill, since the rectangle may be visible where the text is not.
    if (count == 0 || x > FarAway || x < -FarAway || y > FarAway || y < -FarAway) return TRUE;

    std::u16string_view characters(text, count);
    std::span<const int> advances;
    if (spacing) advances = std::span(spacing, count);
    // Summed in 64 bits: three advances of 1,000,000,000 overflow an int. The clamp to FarAway
    // then keeps x + width within 2^29.
    int64_t total = spacing ? std::accumulate(spacing, spacing + count, int64_t(0)) : MeasureText(*face, characters);
    int width = int(std::clamp<int64_t>(total, -FarAway, FarAway));
    // With x = 10 and advances 5, 7 and 6 the box spans 10 to 28, one line high.
    if (target->backgroundMode == OPAQUE)
        canvas.Fill({x, y, x + width, y + face->Metrics().height}, target->backgroundColour);
    const LOGFONT& font = target->font.object->description;
    PaintText(canvas, *face, x, y, characters, target->textColour, advances,
              {font.lfUnderline != 0, font.lfStrikeOut != 0});
    return TRUE;
}
