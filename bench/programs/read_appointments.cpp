// read_appointments STORE: every appointment of the store read whole, with
// its changed occurrences, by the store's own walk, and counted: what
// `pim agenda` cannot do without, and the yardstick for it.
#include <cstdio>

#include "pimstore/store.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_appointments STORE\n");
        return 2;
    }
    auto store = ppc::pimstore::Store::Open(argv[1]).store;
    if (!store) return 1;
    auto walk = store->WalkWhole(ppc::pimstore::ItemKind::Appointment);
    if (!walk) return 1;
    ppc::pimstore::ItemRecord record;
    long count = 0;
    HRESULT result;
    while ((result = walk->Next(record)) == S_OK) ++count;
    if (FAILED(result)) return 1;
    std::printf("%ld\n", count);
    return 0;
}
