// The user's private folder for what lives only while programs run (their
// lists of windows), and the files in it. Nobody else may write there: the
// folder is checked before it is used, and its files are created afresh and
// never opened through a symbolic link.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ppc::kernel {

// A number naming the device (its root folder) in runtime names.
uint64_t DeviceRootHash();

// $XDG_RUNTIME_DIR/ppc-device-UID-HASH, or the same name in $TMPDIR, else in
// /dev/shm, else in /tmp. Created (mode 0700) when missing; checked on first use in
// each process: it must be a real folder of this user that no other user may
// write to (one that others may only read is closed to them). Otherwise the
// program stops with a message that says what is wrong and how to mend it.
const std::filesystem::path& RuntimeFolder();

// Whether this process has checked and opened its runtime folder: the
// device's programs do as they start; a library used on its own (a test, a
// host tool) has none until it asks for one.
bool RuntimeFolderOpened();

// Why `folder` cannot serve as the private runtime folder, or nothing when it
// can (closing a folder that others may read). Creates it when missing.
std::optional<std::string> CheckPrivateFolder(const std::filesystem::path& folder);

// Files of the runtime folder, by plain name (no separators).
// Replaces `name` with `bytes`: written to a new file of a unique name,
// created exclusively, then renamed over `name`. False when that fails.
bool ReplaceRuntimeFile(std::string_view name, std::string_view bytes);
// The content of a regular file `name`; nothing for a missing file, a link or
// anything else.
std::optional<std::string> ReadRuntimeFile(std::string_view name);
void RemoveRuntimeFile(std::string_view name);
std::vector<std::string> RuntimeFileNames();

}  // namespace ppc::kernel
