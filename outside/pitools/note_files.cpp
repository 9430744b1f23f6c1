#include "note_files.h"

#include <shellapi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "kernel/device_path.h"
#include "kernel/trace.h"

namespace pitools {
namespace {

enum class NoteState { Present, Missing, Refused };

void TraceOutcome(const char* outcome, const WCHAR* path) {
    ppc::kernel::Trace(std::string("pitools ") + outcome + " " + ppc::kernel::TraceQuote(std::u16string_view(path)));
}

// The note's host file: a plain file inside the device folder whose last
// part is no link (the folders before it never leave the device folder).
NoteState Locate(const WCHAR* path, std::filesystem::path& file) {
    if (path == nullptr) return NoteState::Refused;
    const std::optional<std::filesystem::path> mapped = ppc::kernel::MapDevicePath(path);
    if (!mapped) return NoteState::Refused;
    struct stat status {};
    if (::lstat(mapped->c_str(), &status) != 0) return errno == ENOENT ? NoteState::Missing : NoteState::Refused;
    if (!S_ISREG(status.st_mode)) return NoteState::Refused;
    file = *mapped;
    return NoteState::Present;
}

}  // namespace

void OpenNoteFile(const WCHAR* path, HWND window) {
    std::filesystem::path file;
    // A missing note opens empty in the Notes program, as a new one.
    if (Locate(path, file) == NoteState::Refused) {
        TraceOutcome("refused", path ? path : u"");
        return;
    }
    const std::u16string parameters = u"-opendoc " + std::u16string(path);
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof(info);
    info.hwnd = window;
    info.lpVerb = u"open";
    info.lpFile = u"\\Windows\\Notes.exe";
    info.lpParameters = parameters.c_str();
    ShellExecuteEx(&info);
}

void DeleteNoteFile(const WCHAR* path) {
    std::filesystem::path file;
    switch (Locate(path, file)) {
        case NoteState::Refused:
            TraceOutcome("refused", path ? path : u"");
            return;
        case NoteState::Missing:
            TraceOutcome("missing", path);
            return;
        case NoteState::Present:
            break;
    }
    // unlink never follows a link: had the file been swapped for one since
    // it was looked at, the link would go, never what it points to.
    if (::unlink(file.c_str()) == 0)
        TraceOutcome("deleted", path);
    else
        TraceOutcome(errno == ENOENT ? "missing" : "refused", path);
}

}  // namespace pitools
