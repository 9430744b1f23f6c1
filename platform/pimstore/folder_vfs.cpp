// SQLite's host file system, with absolute file names kept as given.
#include "pimstore/folder_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ppc::pimstore {
namespace {

constexpr char kName[] = "ppc-folder";
// Room for the host's own file object, whichever file system is the host's
// when a file opens (a test may put one of its own in front).
constexpr int kFileRoom = 4096;

// The file system every call goes to: the process's default, looked up each
// time, as a test may change it.
sqlite3_vfs* Host() { return sqlite3_vfs_find(nullptr); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* host = Host();
    if (host->szOsFile > kFileRoom) return SQLITE_CANTOPEN;
    return host->xOpen(host, name, file, flags, outFlags);
}
int Delete(sqlite3_vfs*, const char* name, int syncFolder) { return Host()->xDelete(Host(), name, syncFolder); }
int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return Host()->xAccess(Host(), name, flags, result);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* full) {
    if (name[0] != '/') return Host()->xFullPathname(Host(), name, size, full);
    const size_t length = std::strlen(name);
    if (length + 1 > size_t(size)) return SQLITE_CANTOPEN;
    std::memcpy(full, name, length + 1);
    return SQLITE_OK;
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Host()->xDlOpen(Host(), name); }
void DlError(sqlite3_vfs*, int size, char* out) { Host()->xDlError(Host(), size, out); }
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return Host()->xDlSym(Host(), library, symbol);
}
void DlClose(sqlite3_vfs*, void* library) { Host()->xDlClose(Host(), library); }
int Randomness(sqlite3_vfs*, int size, char* out) { return Host()->xRandomness(Host(), size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return Host()->xSleep(Host(), microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return Host()->xCurrentTime(Host(), now); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return Host()->xGetLastError(Host(), size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return Host()->xCurrentTimeInt64(Host(), now); }

}  // namespace

const char* FolderVfsName() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        // Never destroyed: SQLite keeps the pointer while any connection uses it.
        static sqlite3_vfs& vfs = *new sqlite3_vfs{};
        vfs.iVersion = 2;
        vfs.szOsFile = std::max(kFileRoom, Host()->szOsFile);
        vfs.mxPathname = Host()->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

}  // namespace ppc::pimstore
