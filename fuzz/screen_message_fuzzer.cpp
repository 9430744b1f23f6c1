// libFuzzer target: the bytes a program sends the device's screen (and the
// screen a program). Only a whole message of a known kind within the limits
// decodes, and what decodes encodes to bytes that decode to the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "display/screen_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ppc::display;
    const std::optional<ScreenMessage> message = DecodeScreenMessage(std::span<const uint8_t>(data, size));
    if (!message) return 0;
    if (message->rectangles.size() > MaximumRectangles || message->text.size() > MaximumText) std::abort();
    if (message->input.kind > InputEvent::Kind::Quit) std::abort();
    const std::vector<uint8_t> encoded = EncodeScreenMessage(*message);
    const std::optional<ScreenMessage> again = DecodeScreenMessage(encoded);
    if (!again || again->kind != message->kind || again->window != message->window ||
        again->rectangles != message->rectangles || again->text != message->text ||
        again->input.kind != message->input.kind || again->input.character != message->input.character)
        std::abort();
    return 0;
}
