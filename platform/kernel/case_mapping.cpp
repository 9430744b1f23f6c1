// Lookup in the generated case tables (case_tables.cpp).
#include "kernel/case_mapping.h"

#include <algorithm>

namespace ppc::kernel {

extern const CaseRun kUpperCaseRuns[];
extern const size_t kUpperCaseRunsSize;
extern const CaseRun kLowerCaseRuns[];
extern const size_t kLowerCaseRunsSize;

namespace {

char16_t Map(const CaseRun* runs, size_t count, char16_t unit) {
    if (unit < 0x41) {
        return unit;
    }
    const CaseRun* end = runs + count;
    // The last run starting at or before the unit.
    const CaseRun* run =
        std::upper_bound(runs, end, unit, [](char16_t value, const CaseRun& entry) { return value < entry.first; });
    if (run == runs) {
        return unit;
    }
    --run;
    if (unit > run->last || (unit - run->first) % run->stride != 0) {
        return unit;
    }
    return static_cast<char16_t>(unit + run->delta);
}

}  // namespace

// Searches compare mostly ASCII texts, so those skip the table.
char16_t UpperCase(char16_t unit) {
    if (unit < 0x80) return unit >= u'a' && unit <= u'z' ? char16_t(unit - 0x20) : unit;
    return Map(kUpperCaseRuns, kUpperCaseRunsSize, unit);
}

char16_t LowerCase(char16_t unit) {
    if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit;
    return Map(kLowerCaseRuns, kLowerCaseRunsSize, unit);
}

bool SameTextIgnoringCase(std::u16string_view left, std::u16string_view right) {
    if (left.size() != right.size()) return false;
    for (size_t index = 0; index < left.size(); ++index) {
        if (UpperCase(left[index]) != UpperCase(right[index])) return false;
    }
    return true;
}

}  // namespace ppc::kernel
