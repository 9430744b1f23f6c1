// A second process that swaps a folder of the device with a symbolic link,
// in a tight loop, as an attacker on the same machine would while a program
// acts on a path through that folder.
#pragma once

#include <filesystem>

#include "program.h"

namespace ppc::testing {

class FolderSwapper {
public:
    // `folder` and `link` (a symbolic link beside it) trade places, again
    // and again, until the object ends; the folder is then back at its name.
    FolderSwapper(const std::filesystem::path& folder, const std::filesystem::path& link);
    ~FolderSwapper();
    FolderSwapper(const FolderSwapper&) = delete;
    FolderSwapper& operator=(const FolderSwapper&) = delete;
    // Still at it: an exchange the host refused would have ended it.
    bool Swapping();

private:
    std::filesystem::path folder_, link_;
    StartedProgram swapper_;
};

}  // namespace ppc::testing
