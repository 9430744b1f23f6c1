// Reproducible sample items: varied names (many not ASCII), companies,
// phone numbers, addresses, subjects, some left empty, recurring meetings.
#pragma once

#include <cstdint>
#include <random>

#include "pimstore/item_record.h"

namespace ppc::pim {

struct SampleCounts {
    uint64_t contacts = 0, appointments = 0, tasks = 0;
};

// The sample's items one at a time: the contacts, then the appointments,
// then the tasks. The same seed and counts give the same items, in the same
// order.
class SampleItems {
public:
    SampleItems(const SampleCounts& counts, uint64_t seed);
    // The next item into `record`; false when all have been made.
    bool Next(pimstore::ItemRecord& record);

private:
    SampleCounts left_;
    std::mt19937_64 engine_;
    double base_;
};

}  // namespace ppc::pim
