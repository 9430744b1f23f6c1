#include "note_files.h"

#include <fcntl.h>
#include <shellapi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "kernel/device_path.h"
#include "kernel/trace.h"

namespace pitools {
namespace {

enum class NoteState { Present, Missing, Refused };

void TraceOutcome(const char* outcome, const WCHAR* path) {
    ppc::kernel::Trace(std::string("pitools ") + outcome + " " + ppc::kernel::TraceQuote(std::u16string_view(path)));
}

// The note's host file: a plain file inside the device folder, reached
// through no link, held by its open folder.
NoteState Locate(const WCHAR* path, ppc::kernel::DeviceEntry& file) {
    if (path == nullptr) return NoteState::Refused;
    file = ppc::kernel::ResolveDevicePath(path);
    if (!file.Resolved()) return file.error == ENOENT ? NoteState::Missing : NoteState::Refused;
    struct stat status {};
    if (!file.Status(status)) return errno == ENOENT ? NoteState::Missing : NoteState::Refused;
    if (!S_ISREG(status.st_mode)) return NoteState::Refused;
    return NoteState::Present;
}

}  // namespace

void OpenNoteFile(const WCHAR* path, HWND window) {
    ppc::kernel::DeviceEntry file;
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
    ppc::kernel::DeviceEntry file;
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
    // In the folder that was looked at; unlinkat never follows a link: had
    // the file been swapped for one since, the link would go, never what it
    // points to.
    if (::unlinkat(file.folder.get(), file.name.c_str(), 0) == 0)
        TraceOutcome("deleted", path);
    else
        TraceOutcome(errno == ENOENT ? "missing" : "refused", path);
}

}  // namespace pitools
