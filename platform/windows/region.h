// A set of pixels as non-overlapping rectangles: invalid areas and clips.
#pragma once

#include <vector>

#include "ce/types.h"

namespace ppc::windows {

class Region {
public:
    void Clear() { rectangles_.clear(); }
    bool Empty() const { return rectangles_.empty(); }
    void Add(const RECT& rectangle);
    void Subtract(const RECT& rectangle);
    void Intersect(const RECT& bounds);
    void Offset(int dx, int dy);
    RECT Bounds() const;
    const std::vector<RECT>& Rectangles() const { return rectangles_; }

private:
    std::vector<RECT> rectangles_;
};

bool RectEmpty(const RECT& rectangle);
RECT RectIntersection(const RECT& first, const RECT& second);

}  // namespace ppc::windows
