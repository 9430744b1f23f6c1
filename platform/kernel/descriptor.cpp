/*
 * Closes the held descriptor at destruction or before another replaces it.
 */
#include "kernel/descriptor.h"

#include <unistd.h>

namespace ppc::kernel {

Descriptor::~Descriptor() {
    if (value_ >= 0) {
        ::close(value_);
    }
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Moving onto itself would otherwise close the descriptor yet keep its number.
    if (this != &other) {
        if (value_ >= 0) {
            ::close(value_);
        }
        value_ = other.release();
    }
    return *this;
}

}  // namespace ppc::kernel
