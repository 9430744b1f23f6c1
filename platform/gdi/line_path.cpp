/*
 * Steps along the longer axis of a line and computes the other coordinate afresh from the step
 * number. As no error term is carried from pixel to pixel, clipping can jump straight to the first
 * visible step and still give the pixels of the unclipped line.
 */
#include "gdi/line_path.h"

#include <algorithm>
#include <cstdlib>

namespace ppc::gdi {

int64_t TraceLine(POINT from, POINT to, const RECT& window, const std::function<void(int x, int y, int64_t step)>& plot) {
    int64_t dx = int64_t(to.x) - from.x;
    int64_t dy = int64_t(to.y) - from.y;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    // Besides being an empty line, zero steps would make the division below fail.
    if (steps == 0) return 0;
    int64_t minorDistance = xMajor ? std::llabs(dy) : std::llabs(dx);
    int majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    int minorSign = (xMajor ? dy : dx) >= 0 ? 1 : -1;
    int64_t majorStart = xMajor ? from.x : from.y;
    int64_t minorStart = xMajor ? from.y : from.x;
    int64_t low = xMajor ? window.left : window.top;
    int64_t high = xMajor ? window.right : window.bottom;

    int64_t first = 0;
    int64_t last = steps - 1;
    if (majorSign > 0) {
        first = std::max<int64_t>(first, low - majorStart);
        last = std::min<int64_t>(last, high - 1 - majorStart);
    } else {
        // Walking backwards, the window's far edge sets the first step: from 10 with a window of 0
        // to 8, step 3 is the first inside, at 7.
        first = std::max<int64_t>(first, majorStart - high + 1);
        last = std::min<int64_t>(last, majorStart - low);
    }
    for (int64_t step = first; step <= last; ++step) {
        // The minor offset is step * minor / major rounded to the nearest,
        // halves rounded towards the start.
        __int128 numerator = __int128(2) * step * minorDistance + steps - 1;
        int64_t minor = int64_t(numerator / (__int128(2) * steps));
        int64_t major = majorStart + majorSign * step;
        int64_t across = minorStart + minorSign * minor;
        if (xMajor)
            plot(int(major), int(across), step);
        else
            plot(int(across), int(major), step);
    }
    return steps;
}

}  // namespace ppc::gdi
