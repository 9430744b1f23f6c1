#include "store_access.h"

#include <cstdio>

#include <pimstore.h>

namespace ppc::pim {

std::shared_ptr<pimstore::Store> OpenStore() {
    const auto file = pimstore::Store::DeviceFile();
    if (!file) throw StoreError("the store's path leaves the device root");
    std::string error;
    auto store = pimstore::Store::Open(*file, &error);
    if (!store) throw StoreError(error);
    return store;
}

void Check(HRESULT result, const std::string& what) {
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(result));
        throw StoreError(what + " failed (" + code + (result == E_POOM_BUSY ? ", the store is busy" : "") + ")");
    }
}

}  // namespace ppc::pim
