// The abstract datagram sockets between programs of one device.
#include "kernel/process_channel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/runtime_folder.h"

namespace ppc::kernel {
namespace {

// Listener and sender both derive the name here, from the root's hash and the process id, so
// programs on different roots do not meet.
sockaddr_un AddressOf(uint32_t processId, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The longest name takes 31 characters: 4 for "ppc-", 16 hex digits, a dash and up to 10
    // digits.
    char name[80];
    const int written = std::snprintf(name, sizeof name, "ppc-%016llx-%u",
                                      static_cast<unsigned long long>(DeviceRootHash()), processId);
    // Abstract names start with a zero byte and need no file.
    std::memcpy(address.sun_path + 1, name, size_t(written));
    // Every byte within the length belongs to an abstract name, so trailing zeros must not be
    // counted; otherwise bind and connect would use different names.
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(written));
    return address;
}

// A socket connected to the process's name, or -1.
int ConnectTo(uint32_t processId) {
    const int descriptor = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    socklen_t length;
    const sockaddr_un address = AddressOf(processId, length);
    // Connecting a datagram socket sends nothing but fails when no socket has the name, which is
    // all ProgramListens needs.
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

}  // namespace

// The caller owns the returned descriptor; the name is free again once the socket is closed.
int ListenForPrograms(std::string& problem) {
    const int descriptor = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    socklen_t length;
    const sockaddr_un address = AddressOf(uint32_t(::getpid()), length);
    // With SO_PASSCRED the host attaches every sender's real user id.
    const int on = 1;
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::setsockopt(descriptor, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        // Read before close, which may change errno.
        problem = std::strerror(errno);
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool ProgramListens(uint32_t processId) {
    const int descriptor = ConnectTo(processId);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

bool SendToProgram(uint32_t processId, std::string_view message) {
    const int descriptor = ConnectTo(processId);
    if (descriptor < 0) return false;
    ssize_t sent;
    do {
        sent = ::send(descriptor, message.data(), message.size(), 0);
    } while (sent < 0 && errno == EINTR);
    ::close(descriptor);
    // A false result covers both a missing listener and a failed send.
    return sent == ssize_t(message.size());
}

std::optional<std::string> ReceiveFromProgram(int descriptor, size_t limit, bool wait) {
    // A listening thread waits here from its start: a small buffer on the
    // stack spares it the heap, whose first use in a thread makes it an
    // arena of its own.
    char small[256];
    std::vector<char> large;
    char* buffer = small;
    if (limit > sizeof small) {
        large.resize(limit);
        buffer = large.data();
    }
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    for (;;) {
        iovec part{buffer, limit};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t size = ::recvmsg(descriptor, &message, MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT));
        if (size < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        bool sameUser = false;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS) {
                ucred sender{};
                std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
                sameUser = sender.uid == ::getuid();
            }
        }
        if (sameUser) return std::string(buffer, size_t(size));
    }
}

}  // namespace ppc::kernel
