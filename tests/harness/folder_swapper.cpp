// A second process swapping a folder and a symbolic link in a tight loop.
#include "folder_swapper.h"

#include <fcntl.h>
#include <stdio.h>

#include <string>

namespace ppc::testing {

// Both names always exist: an exchange is one atomic step, so a program
// walking the path meets either the folder or the link, never nothing.
FolderSwapper::FolderSwapper(const std::filesystem::path& folder, const std::filesystem::path& link)
    : folder_(folder), link_(link), swapper_([folder = folder.string(), link = link.string()] {
          while (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) {
          }
          return 1;
      }) {}

FolderSwapper::~FolderSwapper() {
    swapper_.Kill();
    if (std::filesystem::is_symlink(folder_)) ::renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
}

bool FolderSwapper::Swapping() { return !swapper_.Poll().has_value(); }

}  // namespace ppc::testing
