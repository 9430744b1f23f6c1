// The trace file (PPC_TRACE): one line per event, appended by every process
// of the device session.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "kernel/unicode_text.h"

namespace ppc::kernel {
namespace {

// Opened once; O_APPEND makes each write land at the end of the file as a
// whole, so lines of concurrent processes interleave but never tear.
int TraceDescriptor() {
    static const int descriptor = [] {
        const char* file = std::getenv("PPC_TRACE");
        if (file == nullptr || *file == '\0') {
            return -1;
        }
        const int opened = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (opened < 0) {
            Warn(std::string("cannot open the trace file \"") + file + "\": " + std::strerror(errno));
        }
        return opened;
    }();
    return descriptor;
}

void AppendQuoted(std::string& out, char32_t code, std::string_view utf8) {
    switch (code) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    if (code < 0x20 || code == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(code));
        out += escaped;
        return;
    }
    out += utf8;
}

}  // namespace

bool TraceEnabled() { return TraceDescriptor() >= 0; }

void Trace(std::string_view line) {
    const int descriptor = TraceDescriptor();
    if (descriptor < 0) {
        return;
    }
    std::string whole(line);
    whole += '\n';
    // A single write: a retry after a short write would tear the line anyway.
    ssize_t written;
    do {
        written = ::write(descriptor, whole.data(), whole.size());
    } while (written < 0 && errno == EINTR);
}

std::string TraceQuote(std::string_view utf8) { return TraceQuote(ToUtf16(utf8)); }

std::string TraceQuote(std::u16string_view text) {
    std::string out = "\"";
    const std::string utf8 = ToUtf8(text);
    // Walk the UTF-8 form so non-ASCII characters pass through unchanged.
    for (size_t index = 0; index < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[index]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        AppendQuoted(out, lead < 0x80 ? lead : 0x80, std::string_view(utf8).substr(index, length));
        index += length;
    }
    out += '"';
    return out;
}

}  // namespace ppc::kernel
