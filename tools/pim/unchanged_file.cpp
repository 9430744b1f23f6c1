// Comparing two item files line by line, their time stamps aside.
#include "unchanged_file.h"

#include <vector>

namespace ppc::pim {

namespace {

bool IsStamp(std::string_view line) {
    return line.substr(0, 8) == "DTSTAMP:" || line.substr(0, 8) == "DTSTAMP;" || line.substr(0, 4) == "REV:";
}

std::vector<std::string_view> LinesWithoutStamps(std::string_view text) {
    std::vector<std::string_view> lines;
    bool inStamp = false;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(from, end - from);
        from = end;
        // A folded stamp's continuation goes with it.
        const bool continuation = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (!continuation) inStamp = IsStamp(line);
        if (!inStamp) lines.push_back(line);
    }
    return lines;
}

}  // namespace

bool SameApartFromStamps(std::string_view old, std::string_view fresh) {
    return LinesWithoutStamps(old) == LinesWithoutStamps(fresh);
}

}  // namespace ppc::pim
