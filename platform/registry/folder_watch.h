// Whether a folder's entries may have changed since the last look, from the
// host's file events, read without waiting: a look costs one call instead of
// examining the files. Where the host cannot watch, every look says they may
// have.
#pragma once

#include "kernel/descriptor.h"

namespace ppc::registry {

class FolderWatch {
public:
    FolderWatch() = default;
    // Watches the open folder `folder` (the folder itself, not its path,
    // which may since lead elsewhere).
    explicit FolderWatch(int folder);

    // True when a file in the folder (or the folder) was made, removed,
    // renamed, written or changed in its attributes since the last call, or
    // when that cannot be known: the first call, no watch, a lost event.
    bool Changed();

private:
    kernel::Descriptor events_;
    bool watching_ = false;
    bool looked_ = false;
};

}  // namespace ppc::registry
