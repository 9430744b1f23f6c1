// Watches the device's store file for changes that another program makes,
// so that the shell rereads it only then.
#pragma once

#include "kernel/descriptor.h"

namespace ppc::shell {

class StoreWatch {
public:
    // Watches the device root's folder for the store's files.
    StoreWatch();
    // The descriptor to poll for changes; invalid when no watch could be set.
    int Descriptor() const { return watch_.get(); }
    // Reads the pending events: whether one was about the store.
    bool StoreChanged();

private:
    kernel::Descriptor watch_;
};

}  // namespace ppc::shell
