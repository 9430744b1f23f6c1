// The messages between programs and their device's screen, as bytes.
#include "display/screen_protocol.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kernel/runtime_folder.h"

namespace ppc::display {

namespace {

// Writes the value lowest byte first, sizeof(Value) bytes whatever the host's byte order, so the
// argument's type fixes the width on the wire: a uint32_t 320 becomes 40 01 00 00. That is why the
// callers cast enums and narrow fields explicitly; a changed type here needs the same change in
// DecodeScreenMessage.
template <typename Value>
void Put(std::vector<uint8_t>& bytes, Value value) {
    // A negative number is sign-extended to 64 bits and then cut to its own width: int32_t -1 goes
    // out as four FF bytes, which Take turns back into -1.
    uint64_t bits = uint64_t(value);
    for (size_t index = 0; index < sizeof(Value); ++index) bytes.push_back(uint8_t(bits >> (8 * index)));
}

// Reads little-endian values from the front of the bytes; `good` turns false past their end.
struct Reader {
    std::span<const uint8_t> bytes;
    bool good = true;
    template <typename Value>
    Value Take() {
        // A short read consumes nothing and yields zero, so a smaller read after it can still
        // succeed. `good` never turns true again, which lets the decoder read several fields and
        // check once.
        if (bytes.size() < sizeof(Value)) {
            good = false;
            return Value{};
        }
        uint64_t bits = 0;
        for (size_t index = 0; index < sizeof(Value); ++index) bits |= uint64_t(bytes[index]) << (8 * index);
        bytes = bytes.subspan(sizeof(Value));
        return Value(bits);
    }
};

// Has to follow ScreenMessage::Kind: a kind outside both ranges, such as 14 or 28, is refused by
// DecodeScreenMessage even though EncodeScreenMessage writes it.
bool KnownKind(uint32_t kind) { return (kind >= 1 && kind <= 13) || (kind >= 20 && kind <= 27); }

}  // namespace

// The order and widths here are the wire format, which DecodeScreenMessage reads back field by
// field. Every kind carries all fields, used or not. Of the input event, `window` and `text` are
// not written.
std::vector<uint8_t> EncodeScreenMessage(const ScreenMessage& message) {
    std::vector<uint8_t> bytes;
    // A rectangle takes 4 x 4 = 16 bytes and a part 8 + 8 + 1 + 16 = 33. This only saves
    // reallocations; the vector still grows if the estimate is short.
    bytes.reserve(96 + message.rectangles.size() * 16 + message.parts.size() * 33 + message.text.size());
    Put(bytes, uint32_t(message.kind));
    for (int32_t number : message.number) Put(bytes, number);
    Put(bytes, message.window);
    const InputEvent& input = message.input;
    Put(bytes, uint32_t(input.kind));
    Put(bytes, int32_t(input.x));
    Put(bytes, int32_t(input.y));
    Put(bytes, int32_t(input.virtualKey));
    // Three flags share a byte: control with textFollows gives 1 | 4 = 5.
    Put(bytes, uint8_t((input.control ? 1 : 0) | (input.shift ? 2 : 0) | (input.textFollows ? 4 : 0)));
    Put(bytes, uint16_t(input.character));
    // The decoder refuses a message over its limits, so the lists and the text are cut to them
    // here, losing their tail. PresentLayer drops surplus parts from the front itself beforehand,
    // to keep the frontmost.
    size_t rectangles = std::min(message.rectangles.size(), MaximumRectangles);
    Put(bytes, uint32_t(rectangles));
    for (size_t index = 0; index < rectangles; ++index) {
        const ScreenRectangle& rectangle = message.rectangles[index];
        Put(bytes, rectangle.left);
        Put(bytes, rectangle.top);
        Put(bytes, rectangle.right);
        Put(bytes, rectangle.bottom);
    }
    size_t parts = std::min(message.parts.size(), MaximumParts);
    Put(bytes, uint32_t(parts));
    for (size_t index = 0; index < parts; ++index) {
        const LayerPart& part = message.parts[index];
        Put(bytes, part.window);
        Put(bytes, part.owner);
        Put(bytes, uint8_t(part.place));
        Put(bytes, part.rectangle.left);
        Put(bytes, part.rectangle.top);
        Put(bytes, part.rectangle.right);
        Put(bytes, part.rectangle.bottom);
    }
    size_t text = std::min(message.text.size(), MaximumText);
    Put(bytes, uint32_t(text));
    bytes.insert(bytes.end(), message.text.begin(), message.text.begin() + ptrdiff_t(text));
    return bytes;
}

// Gives nothing for bytes that are cut short, too long or out of range. Enum values are checked as
// plain integers before the cast.
std::optional<ScreenMessage> DecodeScreenMessage(std::span<const uint8_t> bytes) {
    Reader reader{bytes};
    ScreenMessage message;
    uint32_t kind = reader.Take<uint32_t>();
    if (!reader.good || !KnownKind(kind)) return std::nullopt;
    message.kind = ScreenMessage::Kind(kind);
    for (int32_t& number : message.number) number = reader.Take<int32_t>();
    message.window = reader.Take<uint64_t>();
    // An event left at its default has kind Quit (6), the highest accepted, so messages without
    // input pass; Foreground (7) and above do not. A short read gives 0 and passes too, but the
    // check of `good` below catches it.
    uint32_t inputKind = reader.Take<uint32_t>();
    // Only real input travels: the device's own notices are messages of their own.
    if (inputKind > uint32_t(InputEvent::Kind::Quit)) return std::nullopt;
    message.input.kind = InputEvent::Kind(inputKind);
    message.input.x = reader.Take<int32_t>();
    message.input.y = reader.Take<int32_t>();
    message.input.virtualKey = reader.Take<int32_t>();
    uint8_t flags = reader.Take<uint8_t>();
    message.input.control = (flags & 1) != 0;
    message.input.shift = (flags & 2) != 0;
    message.input.textFollows = (flags & 4) != 0;
    message.input.character = char16_t(reader.Take<uint16_t>());
    uint32_t rectangles = reader.Take<uint32_t>();
    // The count is checked before the loop, so a bad one cannot make it grow the list without
    // bound. Rectangles cut short read as zeros and are refused at the next check of `good`.
    if (!reader.good || rectangles > MaximumRectangles) return std::nullopt;
    for (uint32_t index = 0; index < rectangles; ++index) {
        ScreenRectangle rectangle;
        rectangle.left = reader.Take<int32_t>();
        rectangle.top = reader.Take<int32_t>();
        rectangle.right = reader.Take<int32_t>();
        rectangle.bottom = reader.Take<int32_t>();
        message.rectangles.push_back(rectangle);
    }
    uint32_t parts = reader.Take<uint32_t>();
    if (!reader.good || parts > MaximumParts) return std::nullopt;
    for (uint32_t index = 0; index < parts; ++index) {
        LayerPart part;
        part.window = reader.Take<uint64_t>();
        part.owner = reader.Take<uint64_t>();
        const uint8_t place = reader.Take<uint8_t>();
        if (place > uint8_t(LayerPart::Place::Bars)) return std::nullopt;
        part.place = LayerPart::Place(place);
        part.rectangle.left = reader.Take<int32_t>();
        part.rectangle.top = reader.Take<int32_t>();
        part.rectangle.right = reader.Take<int32_t>();
        part.rectangle.bottom = reader.Take<int32_t>();
        message.parts.push_back(part);
    }
    uint32_t text = reader.Take<uint32_t>();
    // The text must fill exactly what is left: a length of 5 with 6 bytes remaining is refused, as
    // is one with 4.
    if (!reader.good || text > MaximumText || reader.bytes.size() != text) return std::nullopt;
    message.text.assign(reinterpret_cast<const char*>(reader.bytes.data()), text);
    return message;
}

// One name per user and device root, so programs with the same two meet at the same screen. It is
// at most 11 + 10 + 1 + 16 = 38 characters, so the buffer never cuts it and `written` is its true
// length.
std::string ScreenSocketName() {
    char name[80];
    const int written = std::snprintf(name, sizeof name, "ppc-screen-%u-%016llx", unsigned(::getuid()),
                                      static_cast<unsigned long long>(kernel::DeviceRootHash()));
    return std::string(name, size_t(written));
}

// On false, errno tells why; ScreenClient::Send waits for room on EAGAIN and tries again. A
// negative `descriptor` attaches none. The receiver gets a duplicate, so the caller still owns its
// own.
bool SendScreenMessage(int socket, const ScreenMessage& message, int descriptor) {
    std::vector<uint8_t> bytes = EncodeScreenMessage(message);
    iovec part{bytes.data(), bytes.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (descriptor >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* passed = CMSG_FIRSTHDR(&header);
        passed->cmsg_level = SOL_SOCKET;
        passed->cmsg_type = SCM_RIGHTS;
        // CMSG_LEN leaves out the trailing padding that CMSG_SPACE includes. The receiver works
        // out the number of descriptors from this length, so padding would be counted as one more.
        passed->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(passed), &descriptor, sizeof(int));
    }
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a screen that has gone would raise SIGPIPE and by
        // default end the program; this way it fails with EPIPE.
        ssize_t sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
        if (sent == ssize_t(bytes.size())) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

// An empty result with `closed` set means the connection is finished; otherwise nothing was
// waiting or the message was dropped. The caller owns whatever lands in `descriptor`, even when no
// message is returned.
std::optional<ScreenMessage> ReceiveScreenMessage(int socket, int* descriptor, bool& closed) {
    closed = false;
    if (descriptor) *descriptor = -1;
    std::vector<uint8_t> bytes(MaximumMessageSize);
    iovec part{bytes.data(), bytes.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t received;
    do {
        // Close-on-exec is set as the descriptors arrive, leaving no moment in which a program
        // started from another thread could inherit them.
        received = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    if (received <= 0) {
        closed = received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        return std::nullopt;
    }
    // Every descriptor that came along is taken, so that none leaks.
    for (cmsghdr* passed = CMSG_FIRSTHDR(&header); passed; passed = CMSG_NXTHDR(&header, passed)) {
        if (passed->cmsg_level != SOL_SOCKET || passed->cmsg_type != SCM_RIGHTS) continue;
        // The inverse of CMSG_LEN: the header's share is taken off, and the rest holds the
        // descriptors, four bytes each.
        size_t count = (passed->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t index = 0; index < count; ++index) {
            int passedDescriptor;
            std::memcpy(&passedDescriptor, CMSG_DATA(passed) + index * sizeof(int), sizeof(int));
            // The first descriptor goes to the caller and the others are closed; with a null
            // `descriptor` all are closed.
            if (descriptor && *descriptor < 0)
                *descriptor = passedDescriptor;
            else
                ::close(passedDescriptor);
        }
    }
    // Checked only after the descriptors are dealt with, since a message too long for the buffer
    // can still have brought some.
    if (header.msg_flags & MSG_TRUNC) return std::nullopt;
    return DecodeScreenMessage(std::span<const uint8_t>(bytes.data(), size_t(received)));
}

}  // namespace ppc::display
