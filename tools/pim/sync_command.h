// pim sync: the store in step with folders of one file per item.
#pragma once

#include <string>
#include <vector>

namespace ppc::pim {

extern const char* const SyncUsage;

// arguments[0] is "sync". Returns the exit code: 0, or 1 when a file was
// left alone.
int Sync(const std::vector<std::string>& arguments);

}  // namespace ppc::pim
