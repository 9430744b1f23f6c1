// The trace of a test's own process: a file of its own, set as PPC_TRACE
// before anything is traced (the programs it starts write there too), and
// read from a mark on.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ppc::testing {

class TraceReader {
public:
    // Marks the trace's present end.
    TraceReader();
    // The lines written since the mark.
    std::vector<std::string> NewLines() const;
    static const std::filesystem::path& File();

private:
    size_t start_ = 0;
};

// A text as the trace quotes it ("a \"b\" \\c"), back to the text.
std::string TraceUnquote(std::string_view quoted);

}  // namespace ppc::testing
