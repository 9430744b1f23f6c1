// The trace of a test's own process.
#include "trace_reader.h"

#include <stdlib.h>

#include <sstream>

#include "program.h"
#include "temporary_folder.h"

namespace ppc::testing {

// The first call sets PPC_TRACE for this process, and a program started before that call would not
// inherit the path. The folder is declared first because the file's initialiser builds on it.
const std::filesystem::path& TraceReader::File() {
    static TemporaryFolder folder;
    static const std::filesystem::path file = [] {
        std::filesystem::path path = folder.path() / "trace.txt";
        ::setenv("PPC_TRACE", path.c_str(), 1);
        return path;
    }();
    return file;
}

// The mark is a byte offset: the file's size at this moment.
TraceReader::TraceReader() : start_(ReadWholeFile(File()).size()) {}

// Leaves the mark where it is, so a second call returns the same lines again, followed by newer
// ones.
std::vector<std::string> TraceReader::NewLines() const {
    std::istringstream text(ReadWholeFile(File()).substr(start_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::string TraceUnquote(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::string(quoted);
    quoted = quoted.substr(1, quoted.size() - 2);
    std::string text;
    for (size_t index = 0; index < quoted.size(); ++index) {
        // A backslash at the very end has nothing to escape and stays in the text.
        if (quoted[index] != '\\' || index + 1 == quoted.size()) {
            text += quoted[index];
            continue;
        }
        const char escaped = quoted[++index];
        switch (escaped) {
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            // Two hexadecimal digits follow, as in \x41 for "A"; stoi throws when there are none.
            case 'x':
                text += char(std::stoi(std::string(quoted.substr(index + 1, 2)), nullptr, 16));
                index += 2;
                break;
            default: text += escaped; break;
        }
    }
    return text;
}

}  // namespace ppc::testing
