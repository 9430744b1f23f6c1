// Lookup in the generated case tables (case_tables.cpp).
#include "kernel/case_mapping.h"

#include <algorithm>
#include <atomic>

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

// A mapping of every unit, one 256-unit page made from the runs the first
// time a unit of it is mapped: a text of one script costs a lookup a unit
// instead of a search of the runs. Pages never made cost no memory.
class PagedMapping {
public:
    PagedMapping(const CaseRun* runs, size_t count) : runs_(runs), count_(count) {}

    char16_t operator()(char16_t unit) {
        const size_t page = unit >> 8;
        if (states_[page].load(std::memory_order_acquire) != Ready && !Make(page)) return Map(runs_, count_, unit);
        return pages_[page][unit & 0xFF];
    }

private:
    enum State : uint8_t { Absent, Making, Ready };

    // False while another thread makes the page.
    bool Make(size_t page) {
        uint8_t expected = Absent;
        if (!states_[page].compare_exchange_strong(expected, Making, std::memory_order_acquire)) {
            return expected == Ready;
        }
        for (unsigned low = 0; low < 256; ++low) {
            pages_[page][low] = Map(runs_, count_, char16_t(page << 8 | low));
        }
        states_[page].store(Ready, std::memory_order_release);
        return true;
    }

    const CaseRun* runs_;
    size_t count_;
    std::atomic<uint8_t> states_[256]{};
    char16_t pages_[256][256];
};

}  // namespace

char16_t UpperCaseBeyondAscii(char16_t unit) {
    static PagedMapping mapping(kUpperCaseRuns, kUpperCaseRunsSize);
    return mapping(unit);
}

char16_t LowerCaseBeyondAscii(char16_t unit) {
    static PagedMapping mapping(kLowerCaseRuns, kLowerCaseRunsSize);
    return mapping(unit);
}

bool SameTextIgnoringCase(std::u16string_view left, std::u16string_view right) {
    if (left.size() != right.size()) return false;
    for (size_t index = 0; index < left.size(); ++index) {
        if (UpperCase(left[index]) != UpperCase(right[index])) return false;
    }
    return true;
}

}  // namespace ppc::kernel
