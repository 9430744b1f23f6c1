// Whether a file about to be written again says what it says already: an
// export into a folder leaves such a file as it is, its time too.
#pragma once

#include <string_view>

namespace ppc::pim {

// The same lines but for DTSTAMP (and vCard's REV), which say when the file
// was written rather than what the item is.
bool SameApartFromStamps(std::string_view old, std::string_view fresh);

}  // namespace ppc::pim
