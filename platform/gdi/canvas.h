// Clipped drawing on a surface in a context's logical coordinates.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "gdi/objects.h"

namespace ppc::gdi {

// Rectangles are right and bottom exclusive.
bool IsEmpty(const RECT& rectangle);
RECT Intersection(const RECT& a, const RECT& b);
RECT Offset(const RECT& rectangle, int dx, int dy);

// The rectangles drawing is clipped to: a few kept in place, more on the
// heap (every drawing call makes a canvas, and most clip to one rectangle).
class ClipRectangles {
public:
    void Add(const RECT& rectangle) {
        if (!more_.empty() || count_ == few_.size()) {
            if (more_.empty()) more_.assign(few_.begin(), few_.end());
            more_.push_back(rectangle);
        } else {
            few_[count_] = rectangle;
        }
        ++count_;
    }
    // Keeps the first `count` rectangles.
    void Keep(size_t count) {
        count_ = count;
        if (!more_.empty()) more_.resize(count);
    }
    RECT* begin() { return more_.empty() ? few_.data() : more_.data(); }
    RECT* end() { return begin() + count_; }
    const RECT* begin() const { return more_.empty() ? few_.data() : more_.data(); }
    const RECT* end() const { return begin() + count_; }
    bool empty() const { return count_ == 0; }
    const RECT& front() const { return *begin(); }

private:
    std::array<RECT, 4> few_{};
    size_t count_ = 0;
    std::vector<RECT> more_;
};

class Canvas {
public:
    // `clip` in surface coordinates; empty means the whole surface.
    Canvas(Surface& surface, POINT origin, std::span<const RECT> clip);
    explicit Canvas(const Context& context);

    // Narrows drawing to a logical rectangle as well.
    void Restrict(const RECT& logical);

    bool Visible(int x, int y) const;
    // The smallest logical rectangle holding everything visible.
    RECT VisibleBounds() const;
    void Plot(int x, int y, uint32_t colour);
    void Fill(const RECT& logical, uint32_t colour);

    // Calls `visit` with each visible part of a logical rectangle, in surface
    // coordinates. Parts may overlap where clip rectangles do, so what `visit`
    // writes must not depend on what is already there.
    template <class Visit>
    void ForEachVisible(const RECT& logical, Visit&& visit) const {
        RECT onSurface = Offset(logical, origin_.x, origin_.y);
        for (const RECT& clip : clips_) {
            RECT part = Intersection(onSurface, clip);
            if (!IsEmpty(part)) visit(part);
        }
    }

    Surface& surface() const { return surface_; }
    POINT origin() const { return origin_; }

private:
    Surface& surface_;
    POINT origin_;
    ClipRectangles clips_;  // surface coordinates, inside the surface, none empty
};

}  // namespace ppc::gdi
