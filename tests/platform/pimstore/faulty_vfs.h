// An SQLite VFS for tests that wraps the host's default one, counts the calls
// that reach the files (open, delete, access, read, write, truncate, sync,
// size, shared-memory map) and fails the one chosen, or every write once a
// disk of a given room is full. While it lives it is the default VFS, so
// the store, which names none, opens through it unchanged.
#pragma once

#include <string>
#include <vector>

namespace ppc::testing {

enum class FileCall { Open, Delete, Access, Read, Write, Truncate, Sync, FileSize, ShmMap };

struct CountedCall {
    FileCall call;
    std::string file;  // the file's name without its folder
};

struct StoreFault {
    int failingCall = -1;  // counted from 0 over every call above; -1: none
    bool diskFull = false;  // the failing call, a write, fails as a full disk rather than an I/O error
    // Writes stop as on a full disk once this many bytes are written (the
    // last write that still fits in part writes that part); -1: no limit.
    long long diskRoom = -1;
};

// One at a time: the process has one default VFS.
class FaultyVfs {
public:
    explicit FaultyVfs(StoreFault fault);
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // The calls so far, in order.
    const std::vector<CountedCall>& Calls() const;
    // Whether the failing call, or a write past the disk's room, was reached.
    bool Injected() const;
};

std::string Describe(const CountedCall& call);
std::string Describe(const StoreFault& fault);

}  // namespace ppc::testing
