// Item files read and written through the folder's descriptor.
#include "sync_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "store_access.h"

namespace ppc::pim::sync {

namespace {

// The leading dot makes ForEachFile pass over half-written files, and RemoveLeftovers finds the
// ones a killed process left by this same prefix.
constexpr const char* TemporaryPrefix = ".pim-sync-write-";

// Device, inode, size and modification time in nanoseconds stand for the content, so a change can
// be noticed without reading the file. A time of 5 s and 7 ns becomes 5000000007.
FileIdentity IdentityOf(const struct stat& status) {
    return {uint64_t(status.st_dev), uint64_t(status.st_ino), uint64_t(status.st_size),
            int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Reads errno, so it has to run before any other call that may set it.
std::string Reason() { return std::strerror(errno); }

}  // namespace

ItemFolder::ItemFolder(const std::filesystem::path& path, bool create) : path_(path) {
    // The result is not checked here: a folder that already exists is fine, and any other failure
    // shows when the open below fails.
    if (create) ::mkdir(path.c_str(), 0755);
    // The folder the user names may be a link (a vdir kept elsewhere); what
    // is inside it is opened through the descriptor, never through a link.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0) throw StoreError("cannot open the folder " + path.string() + ": " + Reason());
}

// Opens a folder inside the parent through the parent's descriptor. O_NOFOLLOW makes a link of
// that name fail with StoreError instead of leading outside the paired folder.
ItemFolder::ItemFolder(const ItemFolder& parent, const std::string& name, bool create) : path_(parent.path_ / name) {
    if (create) ::mkdirat(parent.descriptor_, name.c_str(), 0755);
    descriptor_ = ::openat(parent.descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor_ < 0) throw StoreError("cannot open the folder " + path_.string() + ": " + Reason());
}

ItemFolder::~ItemFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::vector<FolderEntry> ItemFolder::Files() const {
    std::vector<FolderEntry> entries;
    ForEachFile([&](const FolderEntry& entry) { entries.push_back(entry); });
    return entries;
}

// Visits the regular files whose names do not start with a dot, in whatever order the system lists
// them. Links and subfolders are passed over.
void ItemFolder::ForEachFile(const std::function<void(const FolderEntry&)>& visit) const {
    // closedir closes the descriptor it was given, so the listing gets a duplicate and descriptor_
    // stays open. The duplicate shares its read position with descriptor_, hence the rewinddir
    // below: without it a second listing would start where the last one ended. For the same
    // reason, visit must not list this folder itself.
    const int copy = ::dup(descriptor_);
    if (copy < 0) throw StoreError("cannot read the folder " + path_.string() + ": " + Reason());
    DIR* directory = ::fdopendir(copy);
    if (directory == nullptr) {
        ::close(copy);
        throw StoreError("cannot read the folder " + path_.string() + ": " + Reason());
    }
    // Closes the listing also when visit throws.
    const std::unique_ptr<DIR, int (*)(DIR*)> closing(directory, ::closedir);
    ::rewinddir(directory);
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        struct stat status;
        // A file removed since readdir returned its name fails here and is skipped, not treated as
        // an error.
        if (::fstatat(descriptor_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode)) continue;
        visit({entry->d_name, IdentityOf(status)});
    }
}

std::optional<FileIdentity> ItemFolder::Identity(const std::string& name) const {
    struct stat status;
    if (::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return IdentityOf(status);
}

// Returns nullopt when the name cannot be opened or is not a regular file. A nonzero offset
// resumes reading at that byte, which should be the start of a line, since the reader takes
// whatever follows as one.
std::optional<LineReader> ItemFolder::ReadLines(const std::string& name, uint64_t offset) const {
    const int file = ::openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    // The reader owns the descriptor from here on, so the early return and the throw below close
    // it too.
    LineReader lines(file, (path_ / name).string(), offset);
    struct stat status;
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    if (offset != 0 && ::lseek(file, off_t(offset), SEEK_SET) < 0) {
        throw StoreError("cannot read " + (path_ / name).string() + ": " + Reason());
    }
    return lines;
}

// The new file borrows this folder's descriptor without duplicating it, so the folder must outlive
// it.
std::unique_ptr<NewFile> ItemFolder::Create(const std::string& name, bool durable) const {
    return std::make_unique<NewFile>(descriptor_, path_, name, durable);
}

LineReader::LineReader(int descriptor, std::string shown, uint64_t offset)
    : descriptor_(descriptor), shown_(std::move(shown)), offset_(offset) {}

LineReader::~LineReader() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// The moved-from reader is left with descriptor -1, so its destructor does not close the file a
// second time.
LineReader::LineReader(LineReader&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      shown_(std::move(other.shown_)),
      buffer_(std::move(other.buffer_)),
      at_(other.at_),
      offset_(other.offset_),
      ended_(other.ended_),
      tooLong_(other.tooLong_) {}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        shown_ = std::move(other.shown_);
        buffer_ = std::move(other.buffer_);
        at_ = other.at_;
        offset_ = other.offset_;
        ended_ = other.ended_;
        tooLong_ = other.tooLong_;
    }
    return *this;
}

// Drops the bytes already handed out, then appends up to 64 KiB more. Positions in buffer_ taken
// before the call shift down by the old at_. Returns false at the end of the file, and from then
// on without reading again.
bool LineReader::Fill() {
    if (ended_) return false;
    buffer_.erase(0, at_);
    at_ = 0;
    char chunk[65536];
    ssize_t got;
    do {
        got = ::read(descriptor_, chunk, sizeof chunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw StoreError("cannot read " + shown_ + ": " + Reason());
    if (got == 0) {
        ended_ = true;
        return false;
    }
    buffer_.append(chunk, size_t(got));
    return true;
}

// Gives the next line without its line feed. False means either the end of the file or a line of
// more than `longest` bytes, and tooLong_ tells the two apart. After a line that is too long, at_
// and offset_ still point at its start.
bool LineReader::Next(std::string& line, size_t longest) {
    size_t searched = at_;
    for (;;) {
        const size_t end = buffer_.find('\n', searched);
        if (end != std::string::npos) {
            if (end - at_ > longest) break;
            line.assign(buffer_, at_, end - at_);
            // The offset counts the line feed too, so it is where the next line starts: after the
            // first line of "ab\ncd" it has grown by 3, and after the last by 2 more.
            offset_ += end + 1 - at_;
            at_ = end + 1;
            return true;
        }
        // Gives up before a line feed is found, so a huge line is never gathered whole in memory.
        if (buffer_.size() - at_ > longest) break;
        // Fill will move the unread bytes to the front, so their count is the index of the first
        // byte not yet searched. With 10 bytes held and at_ at 4, the search goes on from 6.
        searched = buffer_.size() - at_;
        if (!Fill()) {
            // The last line, without a line feed.
            if (at_ == buffer_.size()) return false;
            line.assign(buffer_, at_, std::string::npos);
            offset_ += buffer_.size() - at_;
            at_ = buffer_.size();
            return true;
        }
    }
    tooLong_ = true;
    return false;
}

// Opens a temporary file in the same folder. The file called `name` stays as it is until Commit
// renames the temporary one over it.
NewFile::NewFile(int folder, std::filesystem::path shown, std::string name, bool durable)
    : folder_(folder), shown_(std::move(shown)), name_(std::move(name)), durable_(durable) {
    static std::mt19937_64 random{std::random_device{}()};
    temporary_ = TemporaryPrefix + std::to_string(::getpid()) + "-" + std::to_string(random());
    struct stat old;
    if (::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        // A replaced file keeps its permissions. The mask drops the file type bits, so 0100644
        // gives 0644.
        mode_ = old.st_mode & 07777;
    }
    // O_EXCL refuses a name that is already taken, so no existing file is ever written into.
    descriptor_ = ::openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
    if (descriptor_ < 0) throw StoreError("cannot write in " + shown_.string() + ": " + Reason());
}

// A descriptor still open means Commit did not finish, so the temporary file is discarded and the
// old file remains.
NewFile::~NewFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        ::unlinkat(folder_, temporary_.c_str(), 0);
    }
}

void NewFile::Fail(const std::string& what) {
    // Taken first, because close and unlinkat may change errno.
    const std::string reason = Reason();
    ::close(descriptor_);
    // Keeps the destructor from closing and unlinking again once the exception unwinds.
    descriptor_ = -1;
    ::unlinkat(folder_, temporary_.c_str(), 0);
    throw StoreError("cannot " + what + " " + (shown_ / name_).string() + ": " + reason);
}

void NewFile::WritePending() {
    for (size_t done = 0; done < pending_.size();) {
        // write may take fewer bytes than offered, so the loop goes on from what was taken. An
        // interrupted call is simply repeated.
        const ssize_t wrote = ::write(descriptor_, pending_.data() + done, pending_.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            Fail("write");
        }
        done += size_t(wrote);
    }
    pending_.clear();
}

void NewFile::Append(std::string_view text) {
    // Written in blocks: many small pieces cost one call each otherwise.
    pending_.append(text);
    if (pending_.size() >= 65536) WritePending();
}

// Must be called for the file to appear at all, and only once, since it closes the descriptor.
// With durable set, the bytes are forced to disk before the rename, so the name does not come to
// stand for content that was not yet written.
FileIdentity NewFile::Commit() {
    WritePending();
    // umask may have narrowed the mode the file was made with.
    if (::fchmod(descriptor_, mode_) != 0 || (durable_ && ::fsync(descriptor_) != 0)) Fail("write");
    // Taken from the temporary file, yet it holds for the final name: a rename keeps inode, size
    // and modification time.
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) Fail("write");
    ::close(descriptor_);
    descriptor_ = -1;
    // The rename swaps the files in one step, so a reader opening the name gets the old content or
    // the new, never a part. A link of that name is itself replaced, not its target.
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        const std::string reason = Reason();
        ::unlinkat(folder_, temporary_.c_str(), 0);
        throw StoreError("cannot write " + (shown_ / name_).string() + ": " + reason);
    }
    return IdentityOf(status);
}

// Returns nullopt for a name that cannot be opened or is not a regular file, and throws only when
// reading fails. The identity describes the file as it was before its first byte was read.
std::optional<std::string> ItemFolder::Read(const std::string& name, FileIdentity* identity) const {
    const int file = ::openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    struct stat status;
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(file);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
    const bool failed = got < 0;
    ::close(file);
    if (failed) throw StoreError("cannot read " + (path_ / name).string() + ": " + Reason());
    if (identity != nullptr) *identity = IdentityOf(status);
    return bytes;
}

// True for anything of that name, including folders and dangling links, unlike Identity, which
// answers for regular files only.
bool ItemFolder::Exists(const std::string& name) const {
    struct stat status;
    return ::fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// With durable false the bytes may still be waiting in memory on return. A caller writing many
// files can call Flush once after them.
FileIdentity ItemFolder::Write(const std::string& name, const std::string& text, bool durable) const {
    NewFile file(descriptor_, path_, name, durable);
    file.Append(text);
    return file.Commit();
}

void ItemFolder::Flush() const {
    // Every write of the file system at once: one wait, however many files.
    if (::syncfs(descriptor_) != 0) throw StoreError("cannot write in " + path_.string() + ": " + Reason());
}

void ItemFolder::Remove(const std::string& name) const {
    // A file that is already gone counts as removed, so repeating a removal does no harm.
    if (::unlinkat(descriptor_, name.c_str(), 0) != 0 && errno != ENOENT) {
        throw StoreError("cannot remove " + (path_ / name).string() + ": " + Reason());
    }
}

// Does not wait: false when another holder has the lock. It belongs to the open descriptor, so it
// lasts until this ItemFolder is destroyed, and a second ItemFolder on the same folder is refused
// even in the same process.
bool ItemFolder::TryLock() const { return ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0; }

// Goes by the prefix alone, whichever process made the file, so no write into this folder may be
// under way. It is best effort: a folder that cannot be listed is left as it is.
void ItemFolder::RemoveLeftovers() const {
    const int copy = ::dup(descriptor_);
    if (copy < 0) return;
    DIR* directory = ::fdopendir(copy);
    if (directory == nullptr) {
        ::close(copy);
        return;
    }
    ::rewinddir(directory);
    // Names are gathered first and removed after the listing is closed, so the folder does not
    // change while it is being read.
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(directory)) {
        if (std::strncmp(entry->d_name, TemporaryPrefix, std::strlen(TemporaryPrefix)) == 0) leftovers.push_back(entry->d_name);
    }
    ::closedir(directory);
    for (const std::string& name : leftovers) ::unlinkat(descriptor_, name.c_str(), 0);
}

}  // namespace ppc::pim::sync
