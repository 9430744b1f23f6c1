// Short messages between the running programs of one device: each process
// listens on an abstract Unix datagram socket named after the device and its
// process id. Such names are open to every local user, so a listener takes
// messages only from processes of its own user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ppc::kernel {

// This process's socket, bound and ready; -1 (with the reason in `problem`)
// when it cannot be made.
int ListenForPrograms(std::string& problem);
// Whether a process of the device listens (its program runs).
bool ProgramListens(uint32_t processId);
bool SendToProgram(uint32_t processId, std::string_view message);
// The next message from a process of this user, up to `limit` bytes; messages
// of other users are dropped unread. Waits for one unless `wait` is false.
// Nothing when the socket fails, or when none waits and `wait` is false.
std::optional<std::string> ReceiveFromProgram(int descriptor, size_t limit, bool wait = true);

}  // namespace ppc::kernel
