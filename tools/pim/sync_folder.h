// A folder of item files opened once by its descriptor: listed, read and
// written relative to it, each write atomic (a temporary file renamed over
// the name) and never through a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace ppc::pim::sync {

// What tells a file apart from the one seen before without reading it.
struct FileIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FolderEntry {
    std::string name;
    FileIdentity identity;
};

// A file read a line at a time through a buffer of its own, so that a large
// file is never held whole.
class LineReader {
public:
    // Reads `descriptor` (which it closes) from `offset` on, where it stands.
    LineReader(int descriptor, std::string shown, uint64_t offset = 0);
    ~LineReader();
    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&& other) noexcept;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line feed; false at the end, or for a line
    // longer than `longest` (then TooLong()). Throws StoreError when the
    // file cannot be read.
    bool Next(std::string& line, size_t longest);
    bool TooLong() const { return tooLong_; }
    // Where the next line begins, from the start of the file.
    uint64_t Offset() const { return offset_; }

private:
    bool Fill();
    int descriptor_ = -1;
    std::string shown_;
    std::string buffer_;
    size_t at_ = 0;
    uint64_t offset_ = 0;
    bool ended_ = false, tooLong_ = false;
};

// A file written a piece at a time into a temporary file of its folder,
// which Commit renames over the name: a reader sees the old file or the
// whole new one. Left uncommitted, the temporary file is removed.
class NewFile {
public:
    NewFile(int folder, std::filesystem::path shown, std::string name, bool durable);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    void Append(std::string_view text);
    // Returns the new file's identity. Throws StoreError when it cannot be written.
    FileIdentity Commit();

private:
    [[noreturn]] void Fail(const std::string& what);
    void WritePending();
    int folder_;
    std::filesystem::path shown_;
    std::string name_, temporary_;
    bool durable_;
    int descriptor_ = -1;
    mode_t mode_ = 0644;
    std::string pending_;
};

class ItemFolder {
public:
    // Opens (with `create`, makes) the folder. Throws StoreError when it cannot.
    ItemFolder(const std::filesystem::path& path, bool create);
    // A folder inside this one; a link in its place is refused.
    ItemFolder(const ItemFolder& parent, const std::string& name, bool create);
    ~ItemFolder();
    ItemFolder(const ItemFolder&) = delete;
    ItemFolder& operator=(const ItemFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Plain files (no links, no folders) whose names do not begin with a dot.
    std::vector<FolderEntry> Files() const;
    // The same, one at a time, without a list of them.
    void ForEachFile(const std::function<void(const FolderEntry&)>& visit) const;
    // The identity of the plain file of that name; nothing when it is gone,
    // a link or not a plain file.
    std::optional<FileIdentity> Identity(const std::string& name) const;
    // The plain file's lines from `offset` on; nothing when it is gone or
    // not a plain file.
    std::optional<LineReader> ReadLines(const std::string& name, uint64_t offset = 0) const;
    // A file to write in pieces and put in place of `name` at once, as Write
    // does.
    std::unique_ptr<NewFile> Create(const std::string& name, bool durable = true) const;
    // The file's bytes and its identity as read; nothing when it is gone or
    // not a plain file.
    std::optional<std::string> Read(const std::string& name, FileIdentity* identity = nullptr) const;
    bool Exists(const std::string& name) const;
    // Writes `text` into a temporary file of the folder and renames it over
    // `name`: a reader sees the old file or the new one, never half of one,
    // and a link in the name's place is replaced, not followed. An existing
    // file's permissions are kept. Returns the new file's identity. A
    // durable write reaches the disk before the rename (so that a power cut
    // leaves the old file or the new one); the others, and the renames,
    // reach it with Flush.
    FileIdentity Write(const std::string& name, const std::string& text, bool durable = true) const;
    void Flush() const;
    void Remove(const std::string& name) const;
    // Keeps other syncs out of the folder while this one lives; false when
    // another holds it.
    bool TryLock() const;
    // Temporary files a killed write left behind.
    void RemoveLeftovers() const;

private:
    std::filesystem::path path_;
    int descriptor_ = -1;
};

}  // namespace ppc::pim::sync
