// Reproducible sample items: varied names (many not ASCII), companies,
// phone numbers, addresses, subjects, some left empty, recurring meetings.
#pragma once

#include <cstdint>
#include <vector>

#include "pimstore/item_record.h"

namespace ppc::pim {

struct SampleCounts {
    uint64_t contacts = 0, appointments = 0, tasks = 0;
};

// The same seed and counts give the same items, in the same order.
std::vector<pimstore::ItemRecord> SampleItems(const SampleCounts& counts, uint64_t seed);

}  // namespace ppc::pim
