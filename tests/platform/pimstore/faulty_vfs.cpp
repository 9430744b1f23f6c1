/*
 * Puts a shim in front of SQLite's default VFS that passes calls on to the host, numbers those of
 * the FileCall kinds in order of arrival, and returns an SQLite error in place of the host's
 * answer for the chosen one. Constructing a FaultyVfs resets the shared state, looks up the host
 * and registers the shim as default; destroying it makes the host default again. SQLite's
 * callbacks carry no pointer to that object, so they all meet in one process-wide State. Open
 * wraps the host's file in a FaultyFile, after which SQLite reaches the file through the Methods
 * table.
 */
#include "faulty_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ppc::testing {
namespace {

// A file of the shim: its own header, then the host VFS's file in the same
// allocation (szOsFile covers both).
struct FaultyFile {
    // Must stay the first member: SQLite holds a pointer to it, and Real and Name cast that
    // pointer back to the whole FaultyFile.
    sqlite3_file base;
    sqlite3_file* real;
    // Borrowed, not copied: SQLite keeps the name passed to xOpen valid until xClose. Null for a
    // temporary file.
    const char* name;
};

struct State {
    sqlite3_vfs* host = nullptr;
    StoreFault fault;
    std::vector<CountedCall> calls;
    // Bytes the host accepted over all files together. Writing the same page twice counts twice,
    // and truncating or deleting a file gives nothing back.
    long long written = 0;
    bool injected = false;
};

// Made on first use, so that a library preloaded into a program may install
// the VFS before anything else starts; never destroyed, as the program's
// store may still close through it while the process exits.
State& Shim() {
    static State& state = *new State;
    return state;
}
// Static because SQLite keeps the pointer it is given at registration instead of copying the
// struct.
sqlite3_vfs faulty;

// "/tmp/a/pim.vol-wal" gives "pim.vol-wal"; a path without a slash comes back whole.
std::string BaseName(const char* path) {
    if (path == nullptr) return "(temporary)";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Counts the call; true when it is the one to fail.
bool Fails(FileCall call, const char* path) {
    // The size before the push is this call's number, so the first call is 0 and a failingCall of
    // -1 matches none. Later calls get higher numbers, so a retry of the failed call goes through.
    const bool fails = int(Shim().calls.size()) == Shim().fault.failingCall;
    Shim().calls.push_back({call, BaseName(path)});
    if (fails) Shim().injected = true;
    return fails;
}

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }
const char* Name(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->name; }

// Not counted, and nothing of the shim's own needs freeing: its header lies in memory that SQLite
// allocated.
int Close(sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); }

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (Fails(FileCall::Read, Name(file))) return SQLITE_IOERR_READ;
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (Fails(FileCall::Write, Name(file))) return Shim().fault.diskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    // With room for 10000 bytes and 8192 written, a write of 4096 puts its first 1808 bytes on
    // disk and reports a full disk; the next write has a part of 0 and stores nothing. A write
    // that ends exactly at the limit still succeeds.
    if (Shim().fault.diskRoom >= 0 && Shim().written + amount > Shim().fault.diskRoom) {
        Shim().injected = true;
        const int part = int(std::max(0LL, Shim().fault.diskRoom - Shim().written));
        if (part > 0) {
            Real(file)->pMethods->xWrite(Real(file), buffer, part, offset);
            Shim().written += part;
        }
        return SQLITE_FULL;
    }
    const int result = Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
    if (result == SQLITE_OK) Shim().written += amount;
    return result;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (Fails(FileCall::Truncate, Name(file))) return SQLITE_IOERR_TRUNCATE;
    return Real(file)->pMethods->xTruncate(Real(file), size);
}

int Sync(sqlite3_file* file, int flags) {
    if (Fails(FileCall::Sync, Name(file))) return SQLITE_IOERR_FSYNC;
    return Real(file)->pMethods->xSync(Real(file), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (Fails(FileCall::FileSize, Name(file))) return SQLITE_IOERR_FSTAT;
    return Real(file)->pMethods->xFileSize(Real(file), size);
}

// Locking, like the other plain forwards below, bypasses Fails, so it never shifts the numbers of
// the counted calls.
int Lock(sqlite3_file* file, int level) { return Real(file)->pMethods->xLock(Real(file), level); }
int Unlock(sqlite3_file* file, int level) { return Real(file)->pMethods->xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* reserved) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), reserved);
}
int FileControl(sqlite3_file* file, int operation, void* argument) {
    return Real(file)->pMethods->xFileControl(Real(file), operation, argument);
}
int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return Real(file)->pMethods->xDeviceCharacteristics(Real(file)); }

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** address) {
    if (Fails(FileCall::ShmMap, Name(file))) return SQLITE_IOERR_SHMMAP;
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, address);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag); }
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, pointer);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, pointer);
}

// For host files of version 3 (the unix VFS's); others keep the shim out.
const sqlite3_io_methods Methods = {
    3,        Close,    Read,       Write,      Truncate,   Sync,    FileSize, Lock,
    Unlock,   CheckReservedLock,    FileControl, SectorSize, DeviceCharacteristics,
    ShmMap,   ShmLock,  ShmBarrier, ShmUnmap,   Fetch,      Unfetch,
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* own = reinterpret_cast<FaultyFile*>(file);
    // SQLite calls xClose after a failed xOpen only if pMethods is set. Clearing it first means an
    // injected failure, which never opened the host's file, is not followed by a close.
    own->base.pMethods = nullptr;
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    own->name = name;
    if (Fails(FileCall::Open, name)) return SQLITE_CANTOPEN;
    const int result = Shim().host->xOpen(Shim().host, name, own->real, flags, outFlags);
    // The test is on the host's methods, not on the result: a host that fails but sets them still
    // expects its xClose, which SQLite then reaches through ours.
    if (own->real->pMethods != nullptr) {
        if (own->real->pMethods->iVersion < 3) std::abort();
        own->base.pMethods = &Methods;
    }
    return result;
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
    if (Fails(FileCall::Delete, name)) return SQLITE_IOERR_DELETE;
    return Shim().host->xDelete(Shim().host, name, syncFolder);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
    if (Fails(FileCall::Access, name)) return SQLITE_IOERR_ACCESS;
    return Shim().host->xAccess(Shim().host, name, flags, result);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return Shim().host->xFullPathname(Shim().host, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Shim().host->xDlOpen(Shim().host, name); }
void DlError(sqlite3_vfs*, int size, char* out) { Shim().host->xDlError(Shim().host, size, out); }
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return Shim().host->xDlSym(Shim().host, library, symbol);
}
void DlClose(sqlite3_vfs*, void* library) { Shim().host->xDlClose(Shim().host, library); }
int Randomness(sqlite3_vfs*, int size, char* out) { return Shim().host->xRandomness(Shim().host, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return Shim().host->xSleep(Shim().host, microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return Shim().host->xCurrentTime(Shim().host, now); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return Shim().host->xGetLastError(Shim().host, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return Shim().host->xCurrentTimeInt64(Shim().host, now); }

}  // namespace

FaultyVfs::FaultyVfs(StoreFault fault) {
    Shim().calls.clear();
    Shim().written = 0;
    Shim().injected = false;
    // Has to come before the registration below, after which the default VFS would be the shim
    // itself and each call would forward to itself.
    Shim().host = sqlite3_vfs_find(nullptr);
    Shim().fault = fault;
    // Version 2 is the first with xCurrentTimeInt64, which the shim forwards.
    if (Shim().host == nullptr || Shim().host->iVersion < 2) std::abort();
    faulty = sqlite3_vfs{};
    faulty.iVersion = 2;
    // SQLite allocates this many bytes for each file it opens; Open places the host's file right
    // behind the header.
    faulty.szOsFile = int(sizeof(FaultyFile)) + Shim().host->szOsFile;
    faulty.mxPathname = Shim().host->mxPathname;
    faulty.zName = "ppc-faulty";
    faulty.xOpen = Open;
    faulty.xDelete = Delete;
    faulty.xAccess = Access;
    faulty.xFullPathname = FullPathname;
    faulty.xDlOpen = DlOpen;
    faulty.xDlError = DlError;
    faulty.xDlSym = DlSym;
    faulty.xDlClose = DlClose;
    faulty.xRandomness = Randomness;
    faulty.xSleep = Sleep;
    faulty.xCurrentTime = CurrentTime;
    faulty.xGetLastError = GetLastError;
    faulty.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&faulty, 1);
}

// The counts and the injected flag stay in State until the next FaultyVfs is constructed.
FaultyVfs::~FaultyVfs() {
    sqlite3_vfs_unregister(&faulty);
    sqlite3_vfs_register(Shim().host, 1);
}

// Refers to the live list: it grows with later calls, and the next FaultyVfs empties it.
const std::vector<CountedCall>& FaultyVfs::Calls() const { return Shim().calls; }

bool FaultyVfs::Injected() const { return Shim().injected; }

std::string Describe(const CountedCall& call) {
    // Indexed by FileCall, so the order must follow the enum's. A Sync on pim.vol reads "sync of
    // pim.vol".
    static constexpr const char* Names[] = {"open",     "delete", "access",    "read",   "write",
                                            "truncate", "sync",   "file size", "shared memory map"};
    return std::string(Names[int(call.call)]) + " of " + call.file;
}

std::string Describe(const StoreFault& fault) {
    // The room takes precedence when both kinds of fault are set.
    if (fault.diskRoom >= 0) return "a disk full after " + std::to_string(fault.diskRoom) + " bytes";
    return "call " + std::to_string(fault.failingCall) + (fault.diskFull ? " as a full disk" : " as an I/O error");
}

}  // namespace ppc::testing
