// SQLite's host file system under a name that keeps each file's name as
// given, so that a store opened through its folder's descriptor keeps its
// journal and index files in that same folder.
#pragma once

namespace ppc::pimstore {

// The name to open a store with (sqlite3_open_v2's last argument). Its
// files are those of the host's own file system; only the full name of a
// file is its absolute name as given: the host's would resolve
// "/proc/self/fd/N" to the folder's path and reach the "-wal" and "-shm"
// files by that path, walked again through whatever is there by then.
const char* FolderVfsName();

}  // namespace ppc::pimstore
