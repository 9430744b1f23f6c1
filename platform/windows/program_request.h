// What one program on the device asks of another: one typed message, the same
// for every kind of request, carrying plain numbers only (no pointer crosses
// between processes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "windows.h"

namespace ppc::windows {

struct ProgramRequest {
    enum class Kind : uint32_t {
        Foreground = 1,   // bring `window` to the front; parameterW 1: its last active owned window too
        PostMessage = 2,  // post `message` with the two parameters to `window`
    };
    Kind kind = Kind::Foreground;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM parameterW = 0;
    LPARAM parameterL = 0;
};

// The request as the bytes that travel, and back; nothing for bytes that are
// not a whole request of a known kind.
std::vector<uint8_t> EncodeRequest(const ProgramRequest& request);
std::optional<ProgramRequest> DecodeRequest(std::span<const uint8_t> bytes);

// Whether a message's parameters are plain values that may cross to another
// program. Messages whose parameters point into the sender's memory do not.
bool MessageMayCrossPrograms(UINT message);

// Carries out a request that arrived from another program of the same user,
// on the thread that shows this program's screen.
void DispatchProgramRequest(const ProgramRequest& request);

}  // namespace ppc::windows
