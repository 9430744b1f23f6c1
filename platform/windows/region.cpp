/*
 * Does set arithmetic on pixel areas held as a list of rectangles that share no pixel. Right and
 * bottom edges are exclusive, so rectangles that merely touch do not overlap. Add and Subtract
 * both split rectangles through AppendDifference, which keeps the list disjoint, while Intersect
 * clips each piece separately. The pieces are never merged again, so their number can grow.
 */
#include "windows/region.h"

#include <algorithm>

namespace ppc::windows {

bool RectEmpty(const RECT& rectangle) {
    return rectangle.right <= rectangle.left || rectangle.bottom <= rectangle.top;
}

RECT RectIntersection(const RECT& first, const RECT& second) {
    RECT result{std::max(first.left, second.left), std::max(first.top, second.top),
                std::min(first.right, second.right), std::min(first.bottom, second.bottom)};
    if (RectEmpty(result)) return RECT{0, 0, 0, 0};
    return result;
}

// Pieces of `from` that lie outside `cut`, at most four.
static void AppendDifference(const RECT& from, const RECT& cut, std::vector<RECT>& out) {
    RECT overlap = RectIntersection(from, cut);
    if (RectEmpty(overlap)) {
        out.push_back(from);
        return;
    }
    // The strips above and below take the full width, the side strips only the overlap's height,
    // so no two share a pixel. Cutting {2,3,6,7} from {0,0,10,10} gives {0,0,10,3}, {0,7,10,10},
    // {0,3,2,7} and {6,3,10,7}.
    if (from.top < overlap.top) out.push_back({from.left, from.top, from.right, overlap.top});
    if (overlap.bottom < from.bottom) out.push_back({from.left, overlap.bottom, from.right, from.bottom});
    if (from.left < overlap.left) out.push_back({from.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < from.right) out.push_back({overlap.right, overlap.top, from.right, overlap.bottom});
}

void Region::Add(const RECT& rectangle) {
    if (RectEmpty(rectangle)) return;
    if (rectangles_.empty()) {
        rectangles_.push_back(rectangle);  // nothing to keep it apart from
        return;
    }
    // Keep the pieces disjoint: add only what is not covered yet.
    std::vector<RECT> pieces{rectangle};
    for (const RECT& existing : rectangles_) {
        std::vector<RECT> next;
        for (const RECT& piece : pieces) AppendDifference(piece, existing, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    // Appended only after the loop, since growing the vector would invalidate its iterators.
    rectangles_.insert(rectangles_.end(), pieces.begin(), pieces.end());
}

void Region::Subtract(const RECT& rectangle) {
    if (RectEmpty(rectangle)) return;
    std::vector<RECT> next;
    for (const RECT& existing : rectangles_) AppendDifference(existing, rectangle, next);
    rectangles_.swap(next);
}

void Region::Intersect(const RECT& bounds) {
    // Empty bounds leave nothing here, whereas Subtract ignores an empty rectangle.
    std::vector<RECT> next;
    for (const RECT& existing : rectangles_) {
        RECT piece = RectIntersection(existing, bounds);
        if (!RectEmpty(piece)) next.push_back(piece);
    }
    rectangles_.swap(next);
}

void Region::Offset(int dx, int dy) {
    for (RECT& rectangle : rectangles_) {
        rectangle.left += dx;
        rectangle.right += dx;
        rectangle.top += dy;
        rectangle.bottom += dy;
    }
}

RECT Region::Bounds() const {
    if (rectangles_.empty()) return RECT{0, 0, 0, 0};
    // Starts from a real piece, because a zero rectangle would pull the origin into the bounds.
    RECT bounds = rectangles_.front();
    for (const RECT& rectangle : rectangles_) {
        bounds.left = std::min(bounds.left, rectangle.left);
        bounds.top = std::min(bounds.top, rectangle.top);
        bounds.right = std::max(bounds.right, rectangle.right);
        bounds.bottom = std::max(bounds.bottom, rectangle.bottom);
    }
    return bounds;
}

}  // namespace ppc::windows
