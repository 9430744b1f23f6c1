// Reading the pim tool's arguments: options, numbers and dates, each
// refused with a message that says what was wrong.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ppc::pim {

// Bad input: the message is shown as it is, and nothing is written.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "--name value" pairs, each name at most once, every name among `known`.
std::map<std::string, std::string> ReadOptions(const std::vector<std::string>& arguments, size_t first,
                                               const std::vector<std::string>& known);

// A whole decimal number within [lowest, highest].
uint64_t ReadNumber(const std::string& text, const std::string& what, uint64_t lowest, uint64_t highest);

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM", local time, within the dates the
// store holds (pimstore/store_dates.h), as an automation date.
double ReadDate(const std::string& text, const std::string& what);

// Every argument must be UTF-8 text: a byte that is not would be stored as
// U+FFFD, losing what the user meant.
void RefuseMalformedText(const std::vector<std::string>& arguments);

}  // namespace ppc::pim
