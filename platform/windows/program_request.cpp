// The requests programs send each other, and the one place that carries them out.
#include "windows/program_request.h"

#include <cstring>

#include "windows/activation.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::windows {

namespace {

// Fixed little-endian layout: kind, window, message, wParam, lParam.
constexpr size_t EncodedSize = 4 + 8 + 4 + 8 + 8;

// Writes the low byte first by shifting, so the host's byte order does not matter: a 32-bit 0x0112
// becomes 12 01 00 00. A negative value travels as its two's complement bits.
template <typename Value>
void Put(std::vector<uint8_t>& bytes, Value value) {
    uint64_t bits = uint64_t(value);
    for (size_t index = 0; index < sizeof(Value); ++index) bytes.push_back(uint8_t(bits >> (8 * index)));
}

// Shortens the caller's span by what it read, so successive calls walk through the fields. It does
// not check the length; DecodeRequest does so before the first call.
template <typename Value>
Value Take(std::span<const uint8_t>& bytes) {
    uint64_t bits = 0;
    for (size_t index = 0; index < sizeof(Value); ++index) bits |= uint64_t(bytes[index]) << (8 * index);
    bytes = bytes.subspan(sizeof(Value));
    return Value(bits);
}

}  // namespace

// The order and widths of the fields must match the calls in DecodeRequest, and their sum
// EncodedSize (32 bytes). A new field means changing all three together.
std::vector<uint8_t> EncodeRequest(const ProgramRequest& request) {
    std::vector<uint8_t> bytes;
    bytes.reserve(EncodedSize);
    Put(bytes, uint32_t(request.kind));
    Put(bytes, uint64_t(reinterpret_cast<uintptr_t>(request.window)));
    Put(bytes, uint32_t(request.message));
    Put(bytes, uint64_t(request.parameterW));
    Put(bytes, int64_t(request.parameterL));
    return bytes;
}

std::optional<ProgramRequest> DecodeRequest(std::span<const uint8_t> bytes) {
    // An exact match keeps every Take below within the bytes and also refuses trailing data.
    if (bytes.size() != EncodedSize) return std::nullopt;
    ProgramRequest request;
    uint32_t kind = Take<uint32_t>(bytes);
    // Compared as a number before the cast, so a kind such as 3 does not become an enum value that
    // no case handles.
    if (kind != uint32_t(ProgramRequest::Kind::Foreground) && kind != uint32_t(ProgramRequest::Kind::PostMessage))
        return std::nullopt;
    request.kind = ProgramRequest::Kind(kind);
    request.window = reinterpret_cast<HWND>(uintptr_t(Take<uint64_t>(bytes)));
    request.message = Take<uint32_t>(bytes);
    request.parameterW = WPARAM(Take<uint64_t>(bytes));
    request.parameterL = LPARAM(Take<int64_t>(bytes));
    // Checked on arrival, whatever the sender did. Foreground requests skip the test because
    // DispatchProgramRequest does not use their message.
    if (request.kind == ProgramRequest::Kind::PostMessage && !MessageMayCrossPrograms(request.message))
        return std::nullopt;
    return request;
}

bool MessageMayCrossPrograms(UINT message) {
    // Numbers of the platform's messages that programs here never use by name.
    constexpr UINT DrawItem = 0x002B, MeasureItem = 0x002C, WindowPositionChanging = 0x0046, CopyData = 0x004A;
    // What is not listed passes, so a message whose parameters hold pointers has to be added here
    // to be kept back.
    switch (message) {
        // Their parameters point at structures or texts of the sender.
        case WM_CREATE:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_NOTIFY:
        case DrawItem:
        case MeasureItem:
        case WindowPositionChanging:
        case WM_WINDOWPOSCHANGED:
        case WM_SETTINGCHANGE:
        case CopyData:
            return false;
        default:
            return true;
    }
}

void DispatchProgramRequest(const ProgramRequest& request) {
    // The window may have been destroyed while the request travelled; it is then dropped silently.
    if (!FindWindowObject(request.window)) return;
    switch (request.kind) {
        case ProgramRequest::Kind::Foreground:
            ActivateForeground(request.window, request.parameterW != 0);
            if (auto& display = Device().display) display->Raise();
            break;
        case ProgramRequest::Kind::PostMessage:
            // Posted, so the thread that carries out requests does not wait for the window
            // procedure.
            PostMessage(request.window, request.message, request.parameterW, request.parameterL);
            break;
    }
}

}  // namespace ppc::windows
