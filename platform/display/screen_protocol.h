// What a program and its device's screen say to each other over their Unix
// socket: one message a packet, of one layout for every kind, carrying plain
// numbers, rectangles and a text. A program's pixels never travel here: they
// lie in the shared memory file it hands over once, when it joins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "display/display.h"

namespace ppc::display {

struct ScreenMessage {
    enum class Kind : uint32_t {
        // From a program to the screen.
        Join = 1,        // number[0]: process id; text: program name; carries the layer's file
        Commit = 2,      // rectangles[0]: what changed; parts: the program's windows back to front, and its bars
        Front = 3,       // the program activated `window`: it comes to the front of the device; number[0]: its claims so far
        Release = 4,     // the program has no active window any more
        RouteInput = 5,  // input from a script, to go where the device sends it
        Button = 6,      // press the labelled button in the foreground program (text: the label)
        ButtonDone = 7,  // number[0]: 1 when pressed
        Sync = 8,        // answer once every other program is idle
        Idle = 9,        // answer to Ping: everything drawn and committed; window: its next timer's tick (or all ones)
        Snap = 10,       // text: host path of the PNG to write of the whole screen
        TextInput = 11,  // number[0]: 1 while an edit control of the foreground program has the focus
        Expect = 12,     // a program is starting: the next Sync waits for it to join and be idle too; number[0] -1: its start failed
        Capture = 13,    // number[0]: 1 while a window of the program holds the stylus capture
        // From the screen to a program.
        Input = 20,      // input routed to this program
        Foreground = 21, // the device's foreground window is now `window` (another program's); number[0]: the claims heard
        Activate = 22,   // the program in front ended or let go: this one is in front again
        Ping = 23,
        Synced = 24,     // window: the earliest next timer's tick of the programs that were waited for (or all ones)
        SnapDone = 25,   // number[0]: 1 when written; text: why not
        Quit = 26,       // the host asked the device to close
        Joined = 27,     // the screen took the program (a shell that was ending takes none); number[0]: 1 when headless;
                         // carries the device's clock file
    };
    Kind kind = Kind::Join;
    int32_t number[4] = {0, 0, 0, 0};
    uint64_t window = 0;
    InputEvent input = {};  // RouteInput, Input
    std::vector<ScreenRectangle> rectangles = {};
    std::vector<LayerPart> parts = {};
    std::string text = {};  // UTF-8
};

// Room for a message: fixed part, a bounded number of rectangles, parts and text.
inline constexpr size_t MaximumRectangles = 64;
inline constexpr size_t MaximumParts = 64;
inline constexpr size_t MaximumText = 4096;
inline constexpr size_t MaximumMessageSize = 128 + MaximumRectangles * 16 + MaximumParts * 33 + MaximumText;

std::vector<uint8_t> EncodeScreenMessage(const ScreenMessage& message);
// Nothing for bytes that are not one whole message of a known kind within the limits.
std::optional<ScreenMessage> DecodeScreenMessage(std::span<const uint8_t> bytes);

// The abstract socket name of the device's screen, for this user and device root.
std::string ScreenSocketName();

// Sends one message (with a descriptor to pass, or -1); false when the socket failed.
bool SendScreenMessage(int socket, const ScreenMessage& message, int descriptor = -1);
// Receives one message; `descriptor` gets a passed descriptor (else -1).
// Nothing when the peer closed or sent something unreadable (`closed` tells which).
std::optional<ScreenMessage> ReceiveScreenMessage(int socket, int* descriptor, bool& closed);

}  // namespace ppc::display
