// Opening the store's file: through the device path's folder, never through
// a link, for reading when it may not be written, made or migrated first.
#include "pimstore/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <pimstore.h>

#include "kernel/device_path.h"
#include "kernel/unicode_text.h"
#include "pimstore/folder_vfs.h"
#include "pimstore/store_schema.h"
#include "pimstore/store_transaction.h"

namespace ppc::pimstore {
namespace {

// The folder's descriptor, kept open for the rest of the process: a
// connection names its files through it ("/proc/self/fd/N/pim.vol", its
// "-wal" and "-shm" too), and a connection outlives its Store while one of
// its statements is still open. One per folder, however often it is opened.
int KeptFolder(const kernel::Descriptor& folder) {
    static std::mutex mutex;
    // Never destroyed: connections may still use them while the process exits.
    static std::vector<kernel::Descriptor>& kept = *new std::vector<kernel::Descriptor>;
    struct stat wanted {};
    if (::fstat(folder.get(), &wanted) != 0) return -1;
    std::lock_guard lock(mutex);
    for (const kernel::Descriptor& descriptor : kept) {
        struct stat status {};
        if (::fstat(descriptor.get(), &status) == 0 && status.st_dev == wanted.st_dev && status.st_ino == wanted.st_ino) {
            return descriptor.get();
        }
    }
    kept.emplace_back(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    return kept.back().get();
}

bool Exists(const std::string& name) { return ::faccessat(AT_FDCWD, name.c_str(), F_OK, AT_EACCESS) == 0; }

// The host says this name may not be written by this process (its mode, or
// a file system mounted read-only).
bool MayNotWrite(const std::string& name) {
    return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

std::string FolderOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : name.substr(0, slash);
}

// The name as a URI's path: what a URI would read otherwise ('%', '?', '#') escaped.
std::string UriPath(const std::string& name) {
    std::string path;
    for (const char character : name) {
        if (character == '%' || character == '?' || character == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", unsigned(static_cast<unsigned char>(character)));
            path += escaped;
        } else {
            path += character;
        }
    }
    return path;
}

bool Execute(sqlite3* connection, const char* sql) {
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string OpenFailure(const std::string& shown, sqlite3* connection, int code) {
    return "cannot open the store " + shown + ": " + (connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(code));
}

}  // namespace

OpenedStore Store::Open(const std::filesystem::path& file, OpenMode mode) {
    OpenedStore opened;
    opened.shown = file;
    OpenNamed(std::filesystem::absolute(file).string(), nullptr, mode, opened);
    return opened;
}

OpenedStore Store::OpenDevice(OpenMode mode) {
    OpenedStore device;
    const kernel::DeviceEntry entry = kernel::ResolveDevicePath(StoreDevicePath);
    device.shown = entry.shown;
    if (!entry.Resolved()) {
        device.error = "the store \"" + kernel::ToUtf8(StoreDevicePath) + "\" " + kernel::ResolveFailureText(entry.error);
        return device;
    }
    struct stat status {};
    if (!entry.Status(status)) {
        if (errno == ENOENT && mode == OpenMode::ExistingOnly) {
            device.result = S_FALSE;
            return device;
        }
    } else if (S_ISLNK(status.st_mode)) {
        device.error = "the store " + device.shown.string() + " is a symbolic link, which is never followed";
        return device;
    }
    const int folder = KeptFolder(entry.folder);
    if (folder < 0) {
        device.error = "cannot open the store " + device.shown.string() + ": " + std::strerror(errno);
        return device;
    }
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + entry.name;
    OpenNamed(name, FolderVfsName(), mode, device);
    return device;
}

void Store::OpenNamed(const std::string& name, const char* vfs, OpenMode mode, OpenedStore& opened) {
    const std::string shown = opened.shown.string();
    sqlite3* connection = nullptr;
    const int create = mode == OpenMode::CreateWhenMissing ? SQLITE_OPEN_CREATE : 0;
    // The host file system opens every file without following a link at its
    // name; SQLITE_OPEN_NOFOLLOW refuses a link anywhere in the name of one
    // given by its path.
    const int code = sqlite3_open_v2(name.c_str(), &connection,
                                     SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, vfs);
    if (code == SQLITE_OK) {
        std::shared_ptr<Store> store(new Store(connection));
        opened.result = store->Prepare(opened.error);
        if (SUCCEEDED(opened.result)) {
            // The host gave only reading: the file is read-only, its folder not.
            store->readOnly_ = sqlite3_db_readonly(connection, "main") == 1;
            opened.store = std::move(store);
            return;
        }
    } else {
        opened.result = FailureOfSqlite(code);
        opened.error = OpenFailure(shown, connection, code);
        sqlite3_close_v2(connection);
    }
    if (Exists(name) && (MayNotWrite(name) || MayNotWrite(FolderOf(name)))) {
        opened.error.clear();
        OpenForReading(name, vfs, opened);
        return;
    }
    if (!Exists(name) && create != 0 && MayNotWrite(FolderOf(name))) {
        opened.result = E_POOM_READONLY;
        opened.error = "cannot make the store " + shown + ": its folder is read-only";
    }
}

// A store that may not be written is read. With its "-wal" and "-shm" there,
// SQLite reads the changes they hold, and copies its index of them when it
// may not write it. Without a "-wal", the file holds every change, and no
// other program can make one without writing in the folder: it is read as
// unchanging ("immutable"), as SQLite reads a store on read-only media.
void Store::OpenForReading(const std::string& name, const char* vfs, OpenedStore& opened) {
    const std::string shown = opened.shown.string();
    constexpr int kFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    sqlite3* connection = nullptr;
    int code = sqlite3_open_v2(name.c_str(), &connection, kFlags, vfs);
    std::string unused;
    if (code == SQLITE_OK) {
        std::shared_ptr<Store> store(new Store(connection));
        store->readOnly_ = true;
        if (SUCCEEDED(store->PrepareForReading(shown, unused))) {
            opened.result = S_OK;
            opened.store = std::move(store);
            return;
        }
    } else {
        sqlite3_close_v2(connection);
    }
    if (Exists(name + "-wal")) {
        opened.result = E_POOM_READONLY;
        opened.error = "cannot read the read-only store " + shown + ": its changes in " + shown +
                       "-wal cannot be read without writing " + shown + "-shm";
        return;
    }
    connection = nullptr;
    const std::string uri = "file:" + UriPath(name) + "?immutable=1";
    code = sqlite3_open_v2(uri.c_str(), &connection, kFlags | SQLITE_OPEN_URI, vfs);
    if (code != SQLITE_OK) {
        opened.result = FailureOfSqlite(code);
        opened.error = OpenFailure(shown, connection, code);
        sqlite3_close_v2(connection);
        return;
    }
    std::shared_ptr<Store> store(new Store(connection));
    store->readOnly_ = true;
    opened.result = store->PrepareForReading(shown, opened.error);
    if (SUCCEEDED(opened.result)) {
        opened.store = std::move(store);
    }
}

HRESULT Store::PrepareForReading(const std::string& shown, std::string& error) {
    sqlite3_busy_timeout(connection_, BusyTimeoutMilliseconds);
    SetCacheKilobytes(connection_, ReadingCacheKilobytes);
    sqlite3_extended_result_codes(connection_, 1);
    const bool schema = HasSchema(connection_);
    const int version = StoredVersion(connection_);
    keptPropertiesTable_ = version >= KeptPropertiesVersion;
    appointmentTimesTable_ = version >= AppointmentTimesVersion;
    if (!schema || version < OldestReadableVersion) {
        const int code = sqlite3_errcode(connection_);
        if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
            error = "cannot read the read-only store " + shown + ": " + sqlite3_errmsg(connection_);
            return FailureOfSqlite(code);
        }
        error = !schema ? "the store " + shown + " is read-only and holds no PIM store"
                        : "the store " + shown + " is read-only and was made by an older version: it cannot be "
                                                 "brought up to date";
        return E_POOM_READONLY;
    }
    return Execute(connection_, "PRAGMA foreign_keys = ON") ? S_OK : FailureOfSqlite(sqlite3_errcode(connection_));
}

HRESULT Store::Prepare(std::string& error) {
    sqlite3_busy_timeout(connection_, BusyTimeoutMilliseconds);
    SetCacheKilobytes(connection_, ReadingCacheKilobytes);
    sqlite3_extended_result_codes(connection_, 1);
    // UTF-16 text, as the object model hands it out, for a new file; WAL so
    // that readers never wait for a writer; FULL so that a committed save
    // survives a power loss too, not only a killed process.
    const bool ready = Execute(connection_, "PRAGMA encoding = 'UTF-16le'") &&
                       Execute(connection_, "PRAGMA journal_mode = WAL") &&
                       Execute(connection_, "PRAGMA synchronous = FULL") &&
                       Execute(connection_, "PRAGMA foreign_keys = ON");
    if (ready && HasSchema(connection_) && StoredVersion(connection_) >= SchemaVersion) {
        return S_OK;  // the usual case: no write, so opening costs no sync
    }
    HRESULT result = FailureOfSqlite(sqlite3_errcode(connection_));
    if (ready) {
        // Checked again inside the transaction: another program may have
        // created or migrated the file meanwhile.
        result = InTransaction(connection_, [&] {
            return MakeOrMigrateSchema(connection_) ? S_OK : FailureOfSqlite(sqlite3_errcode(connection_));
        });
    }
    if (FAILED(result)) {
        error = std::string("cannot prepare the store: ") + sqlite3_errmsg(connection_);
    }
    return result;
}

Store::~Store() {
    // Statements still open elsewhere keep the connection until they finish.
    sqlite3_close_v2(connection_);
}

}  // namespace ppc::pimstore
