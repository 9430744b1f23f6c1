// libFuzzer target: the pim tool's iCalendar reading path (its own line
// checks, libical's parser, the mapping of events and tasks and their
// rules into the store's records) and the writer over what was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calendar_reader.h"
#include "calendar_writer.h"
#include "nesting_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        ppc::pim::ReadFile file = ppc::pim::ReadCalendar(bytes);
        std::vector<ppc::pimstore::ItemRecord> records;
        for (ppc::pim::ReadItem& item : file.items) records.push_back(std::move(item.record));
        ppc::pim::CalendarOfItems(records);
    } catch (const ppc::pim::InputError&) {
    }
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    return ppc::fuzz::MutateNesting(data, size, maxSize, seed);
}
