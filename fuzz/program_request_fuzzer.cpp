// libFuzzer target: the bytes another program sends this one's socket. Only
// a whole request of a known kind decodes, never one whose message carries
// pointers, and what decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "windows/program_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ppc::windows;
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<ProgramRequest> request = DecodeRequest(bytes);
    if (!request) return 0;
    if (request->kind == ProgramRequest::Kind::PostMessage && !MessageMayCrossPrograms(request->message)) std::abort();
    const std::vector<uint8_t> encoded = EncodeRequest(*request);
    if (!std::equal(encoded.begin(), encoded.end(), bytes.begin(), bytes.end())) std::abort();
    return 0;
}
