// A libFuzzer mutator for vCard and iCalendar text that builds what byte
// mutations of a few KB seldom reach: a BEGIN line (with its END) repeated
// into a deep nesting, and a line grown past the longest property. Other
// mutations are libFuzzer's own (with the target's dictionary).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace ppc::fuzz {

// Where each line of the text begins that starts with `prefix`.
inline std::vector<size_t> LinesStartingWith(std::string_view text, std::string_view prefix) {
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();) {
        if (text.substr(at, prefix.size()) == prefix) starts.push_back(at);
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return starts;
}

// The line that begins at `at`, with its line break.
inline std::string_view LineAt(std::string_view text, size_t at) {
    const size_t end = text.find('\n', at);
    return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at);
}

inline size_t MutateNesting(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    const unsigned choice = random() % 8;
    if (choice >= 2) return LLVMFuzzerMutate(data, size, maxSize);
    std::string text(reinterpret_cast<const char*>(data), size);
    if (choice == 0) {
        // A BEGIN line repeated, and the END that closes it as often.
        const auto begins = LinesStartingWith(text, "BEGIN:");
        if (begins.empty()) return LLVMFuzzerMutate(data, size, maxSize);
        const size_t at = begins[random() % begins.size()];
        const std::string begin(LineAt(text, at));
        const size_t times = 1 + random() % 48;
        std::string name = begin.substr(6);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        const size_t end = text.find("END:" + name, at);
        if (end != std::string::npos) {
            const std::string close(LineAt(text, end));
            for (size_t index = 0; index < times; ++index) text.insert(end, close);
        }
        for (size_t index = 0; index < times; ++index) text.insert(at, begin);
    } else {
        // A line grown by one of its characters, a few hundred times.
        if (text.empty()) return LLVMFuzzerMutate(data, size, maxSize);
        const size_t at = random() % text.size();
        const char grown = text[at] == '\n' || text[at] == '\r' ? 'x' : text[at];
        text.insert(at, 1 + random() % 1024, grown);
    }
    const size_t kept = std::min(text.size(), maxSize);
    std::memcpy(data, text.data(), kept);
    return kept;
}

}  // namespace ppc::fuzz
