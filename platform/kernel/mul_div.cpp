// MulDiv: number * numerator / denominator with a 64-bit intermediate,
// rounded half away from zero; -1 when it cannot be represented.
#include <cstdint>
#include <limits>

#include "ce/types.h"

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    // |product| <= 2^62, so adding half the divisor cannot overflow.
    const uint64_t magnitude = product < 0 ? -static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    const uint64_t divisor = denominator < 0 ? -static_cast<uint64_t>(static_cast<int64_t>(denominator))
                                             : static_cast<uint64_t>(denominator);
    const uint64_t quotient = (magnitude + divisor / 2) / divisor;
    const uint64_t limit = negative ? uint64_t{1} << 31 : static_cast<uint64_t>(std::numeric_limits<int>::max());
    if (quotient > limit) {
        return -1;
    }
    return negative ? static_cast<int>(-static_cast<int64_t>(quotient)) : static_cast<int>(quotient);
}
