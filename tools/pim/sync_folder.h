// A folder of item files opened once by its descriptor: listed, read and
// written relative to it, each write atomic (a temporary file renamed over
// the name) and never through a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
