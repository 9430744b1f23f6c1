#include "registry/registry_file.h"

#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <mutex>
#include <optional>
#include <string>

#include "ce/kernel.h"
#include "kernel/device_root.h"
#include "kernel/diagnostics.h"
#include "registry/atomic_file.h"
#include "registry/file_lock.h"
#include "registry/registry_encoding.h"
#include "registry/registry_text.h"

namespace ppc::registry {
namespace {

constexpr std::string_view kFileName = "registry.reg";
constexpr char kLockName[] = "registry.lock";

// One parse of one content of the file, shared by every read until the file
// changes.
struct Snapshot {
    std::filesystem::path root;
    std::string name;
    FileIdentity identity;
    // Changed in place by a write when nobody else holds it.
    std::shared_ptr<RegistryTree> tree;
    // Why the file may not be used; empty when it may.
    std::string refusal;
    // The file as it was, when rewriting it would leave some of it out.
    std::shared_ptr<const std::string> original;
};

struct RegistryState {
    std::mutex mutex;
    std::filesystem::path root;
    std::shared_ptr<Descriptor> folder;
    // The file's name as it is spelled in the folder, found again only when
    // the folder's entries change.
    std::string name;
    int64_t folderModified = -1;
    std::shared_ptr<const Snapshot> snapshot;
    // The message turn in which the snapshot was last found to match the
    // file: until the next turn, reads take it without looking again.
    std::optional<uint64_t> checkedTurn;
};

std::atomic<MessageTurnCounter> turnCounter{nullptr};

// A forked child runs its own turns from a copy of its parent's counter:
// it looks at the file again first.
std::atomic<bool> forked{false};

std::optional<uint64_t> TurnNow() {
    const MessageTurnCounter counter = turnCounter.load(std::memory_order_relaxed);
    if (!counter) return std::nullopt;
    return counter();
}

RegistryState& State() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static RegistryState& state = []() -> RegistryState& {
        ::pthread_atfork(nullptr, nullptr, [] { forked.store(true); });
        return *new RegistryState;
    }();
    return state;
}

std::atomic<uint64_t> parses{0};

std::shared_ptr<RegistryTree> EmptyTree() { return std::make_shared<RegistryTree>(); }

// The file's bytes: UTF-16LE with a byte order mark. On a little-endian host
// the text is those bytes already, which spares a copy of a large registry.
std::string FileBytes(const RegistryTree& tree, std::u16string& text) {
    if constexpr (std::endian::native == std::endian::little) {
        text.assign(1, u'\uFEFF');
        AppendRegistryText(text, tree);
        return {};
    } else {
        return EncodeRegistryText(FormatRegistryText(tree));
    }
}

bool SameIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (size_t index = 0; index < left.size(); ++index) {
        const auto fold = [](char character) { return character >= 'A' && character <= 'Z' ? char(character + 32) : character; };
        if (fold(left[index]) != fold(right[index])) return false;
    }
    return true;
}

// Device names match without regard to case: "\registry.reg" may be
// "Registry.REG" in the folder. Under the state's lock.
const std::string& FileNameIn(RegistryState& state) {
    const int folder = state.folder->get();
    struct stat status {};
    const int64_t modified =
        ::fstat(folder, &status) == 0 ? int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec : -2;
    if (modified == state.folderModified && !state.name.empty()) return state.name;
    state.name = std::string(kFileName);
    state.folderModified = modified;
    if (IdentityIn(folder, state.name).exists) return state.name;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        while (const dirent* entry = ::readdir(entries)) {
            if (SameIgnoringAsciiCase(entry->d_name, kFileName)) {
                state.name = entry->d_name;
                break;
            }
        }
        ::closedir(entries);
    } else if (listing >= 0) {
        ::close(listing);
    }
    return state.name;
}

// The device folder and the file's name there, or an empty folder with the
// reason. Under the state's lock.
std::shared_ptr<Descriptor> FolderOf(RegistryState& state, std::string& failure) {
    const std::filesystem::path& root = kernel::DeviceRoot();
    if (!state.folder || state.root != root) {
        auto folder = std::make_shared<Descriptor>(OpenFolder(root, failure));
        if (!folder->valid()) return nullptr;
        state.folder = std::move(folder);
        state.checkedTurn.reset();
        state.root = root;
        state.name.clear();
        state.folderModified = -1;
        state.snapshot.reset();
    }
    return state.folder;
}

std::shared_ptr<const Snapshot> Load(RegistryState& state) {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->root = state.root;
    snapshot->name = FileNameIn(state);
    const std::filesystem::path shown = state.root / snapshot->name;
    FileContent content = ReadFileIn(state.folder->get(), snapshot->name, shown, kLargestRegistryFile);
    snapshot->identity = content.identity.exists ? content.identity : IdentityIn(state.folder->get(), snapshot->name);
    snapshot->tree = EmptyTree();
    if (content.outcome == FileContent::Outcome::Refused) {
        snapshot->refusal = content.failure;
        kernel::WarnOnce("the registry is not used: " + content.failure);
    }
    if (content.outcome != FileContent::Outcome::Read) return snapshot;

    ++parses;
    const DecodedRegistry decoded = DecodeRegistryBytes(content.bytes);
    ParsedRegistry parsed = ParseRegistryText(decoded.text);
    if (decoded.lossy) {
        kernel::WarnOnce(shown.string() +
                         ": not text in UTF-8 or UTF-16 (nor a REGEDIT4 file in Windows-1252); bytes that cannot be "
                         "read show as U+FFFD");
    }
    for (const UnreadableLine& line : parsed.unreadable) {
        kernel::WarnOnce(shown.string() + ":" + std::to_string(line.number) + ": unreadable line skipped: " + line.reason);
    }
    if (decoded.lossy || !parsed.unreadable.empty()) {
        snapshot->original = std::make_shared<const std::string>(std::move(content.bytes));
    }
    snapshot->tree = std::make_shared<RegistryTree>(std::move(parsed.tree));
    return snapshot;
}

enum class Look { OncePerTurn, Now };

// The snapshot of the file as it is now: the one held while the file is
// unchanged, else a new parse. Under the state's lock.
std::shared_ptr<const Snapshot> Current(RegistryState& state, Look look) {
    if (forked.exchange(false)) state.checkedTurn.reset();
    const std::optional<uint64_t> turn = TurnNow();
    const auto& held = state.snapshot;
    const bool heldHere = held && held->root == state.root;
    if (look == Look::OncePerTurn && heldHere && turn && state.checkedTurn == turn) return held;
    state.checkedTurn = turn;
    const std::string& name = FileNameIn(state);
    if (heldHere && held->name == name && held->identity == IdentityIn(state.folder->get(), name)) return held;
    state.snapshot = Load(state);
    return state.snapshot;
}

// Keeps the original under a name not yet taken, readable by its user only,
// before the rewrite leaves part of it out.
std::string CopyAside(const Snapshot& snapshot, int folder) {
    std::string aside = snapshot.name + ".unreadable";
    for (int number = 2; IdentityIn(folder, aside).exists; ++number) {
        aside = snapshot.name + ".unreadable." + std::to_string(number);
    }
    const std::filesystem::path shown = snapshot.root / aside;
    if (std::string failure = CreateFileIn(folder, aside, shown, *snapshot.original, 0600); !failure.empty()) {
        return failure;
    }
    kernel::Warn("the original of \"" + (snapshot.root / snapshot.name).string() + "\" is kept in \"" + shown.string() +
                 "\": what could not be read is left out of the rewritten file");
    return {};
}

int32_t NotSaved(const std::string& reason) {
    kernel::WarnOnce("the registry change is not saved: " + reason);
    return ERROR_ACCESS_DENIED;
}

}  // namespace

uint64_t RegistryParseCount() { return parses; }

std::shared_ptr<const RegistryTree> ReadRegistry() {
    RegistryState& state = State();
    std::lock_guard guard(state.mutex);
    std::string failure;
    if (!FolderOf(state, failure)) {
        kernel::WarnOnce("the registry is not used: " + failure);
        return EmptyTree();
    }
    return Current(state, Look::OncePerTurn)->tree;
}

void InstallMessageTurnCounter(MessageTurnCounter counter) { turnCounter.store(counter); }

int32_t UpdateRegistry(const RegistryChange& change, const RegistryAlreadyMade& alreadyMade) {
    RegistryState& state = State();
    std::unique_lock guard(state.mutex);
    std::string failure;
    const std::shared_ptr<Descriptor> folder = FolderOf(state, failure);
    if (!folder) return NotSaved(failure);
    // The file is replaced whole by a rename, so what it holds now is whole:
    // a change already made needs neither the lock nor a write.
    if (alreadyMade) {
        const std::shared_ptr<const Snapshot> now = Current(state, Look::Now);
        if (now->refusal.empty() && alreadyMade(*now->tree)) return ERROR_SUCCESS;
    }
    const FileLock lock(folder->get(), kLockName, (state.root / kLockName).string(), FileLock::Mode::Exclusive);
    if (!lock.locked()) return NotSaved(lock.failure());
    // Under the lock the file changes only here: another program's change
    // since the last read shows as a new identity, and only then is the file
    // read again.
    const std::shared_ptr<const Snapshot> current = Current(state, Look::Now);
    if (!current->refusal.empty()) return NotSaved(current->refusal);
    // The snapshot's own tree when no read holds it (copying a large one
    // costs nearly as much as writing it); until the file is written, the
    // tree is ahead of it, so the snapshot is given up.
    const bool inPlace = current->tree.use_count() == 1;
    const std::shared_ptr<RegistryTree> tree = inPlace ? current->tree : std::make_shared<RegistryTree>(*current->tree);
    bool changed = false;
    const int32_t result = change(*tree, changed);
    if (result != ERROR_SUCCESS || !changed) {
        if (result != ERROR_SUCCESS && inPlace) state.snapshot.reset();
        return result;
    }
    state.snapshot.reset();
    if (current->original) {
        if (std::string failure = CopyAside(*current, folder->get()); !failure.empty()) return NotSaved(failure);
    }
    // As the file is now: its owner may have changed the mode since it was read.
    struct stat status {};
    const mode_t mode = ::fstatat(folder->get(), current->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                            ? status.st_mode & 07777
                            : NewFileMode(0666);
    FileIdentity written;
    std::string caution;
    std::u16string text;
    const std::string encoded = FileBytes(*tree, text);
    const std::string_view bytes =
        encoded.empty() ? std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2) : encoded;
    failure = ReplaceFileIn(folder->get(), current->name, current->root / current->name, bytes, mode, &written,
                            &caution);
    if (!failure.empty()) return NotSaved(failure);
    if (!caution.empty()) kernel::WarnOnce(caution);
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->root = current->root;
    snapshot->name = current->name;
    snapshot->identity = written;
    snapshot->tree = tree;
    state.snapshot = std::move(snapshot);
    return ERROR_SUCCESS;
}

}  // namespace ppc::registry
