// libFuzzer target: the wsprintf family's formatting engine, with the format
// and every value it reads (numbers, wide and narrow texts, null texts,
// pointers) taken from the input. Widths and precisions are held to 100000,
// so no conversion may give more than that and the longest number.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "kernel/wide_format.h"

namespace {

// The largest a width or a precision may make one conversion, with room for
// the digits of the largest double and its sign and exponent.
constexpr size_t kLongestConversion = 100000 + 400;

class FuzzedArguments final : public ppc::kernel::FormatArguments {
public:
    explicit FuzzedArguments(FuzzedDataProvider& provider) : provider_(provider) {}

    int Int() override { return provider_.ConsumeIntegral<int>(); }
    unsigned UnsignedInt() override { return provider_.ConsumeIntegral<unsigned>(); }
    long Long() override { return provider_.ConsumeIntegral<long>(); }
    unsigned long UnsignedLong() override { return provider_.ConsumeIntegral<unsigned long>(); }
    long long LongLong() override { return provider_.ConsumeIntegral<long long>(); }
    unsigned long long UnsignedLongLong() override { return provider_.ConsumeIntegral<unsigned long long>(); }
    double Double() override { return provider_.ConsumeFloatingPoint<double>(); }
    const char16_t* WideText() override {
        if (provider_.ConsumeBool()) return nullptr;
        const std::string bytes = provider_.ConsumeRandomLengthString(64);
        std::u16string& text = wideTexts_.emplace_back();
        for (size_t index = 0; index + 1 < bytes.size(); index += 2) {
            text += char16_t(uint8_t(bytes[index]) | uint8_t(bytes[index + 1]) << 8);
        }
        return text.c_str();
    }
    const char* NarrowText() override {
        if (provider_.ConsumeBool()) return nullptr;
        return narrowTexts_.emplace_back(provider_.ConsumeRandomLengthString(64)).c_str();
    }
    const void* Pointer() override { return reinterpret_cast<const void*>(provider_.ConsumeIntegral<uintptr_t>()); }

private:
    FuzzedDataProvider& provider_;
    std::deque<std::u16string> wideTexts_;
    std::deque<std::string> narrowTexts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    // Formats are short and ASCII in practice: each byte is one unit. Longer
    // ones would only repeat conversions, each up to the largest width.
    const std::string formatBytes = provider.ConsumeRandomLengthString(64);
    std::u16string format;
    for (const char byte : formatBytes) format += char16_t(uint8_t(byte));
    FuzzedArguments arguments(provider);
    const std::u16string result = ppc::kernel::FormatWide(format.c_str(), arguments);
    if (result.size() > format.size() * kLongestConversion) std::abort();
    return 0;
}
