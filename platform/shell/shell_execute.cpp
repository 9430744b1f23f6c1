// ShellExecuteEx: starts a program of the device with its parameter text, as
// the shell does, and writes the trace line of the start.
#include "kernel/case_mapping.h"
#include "kernel/device_programs.h"
#include "kernel/device_search.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "windows.h"

namespace {

// The device's own size of the record: 32-bit fields.
constexpr DWORD kDeviceRecordSize = 60;
constexpr ULONG kMasksTaken = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
// hInstApp after a start: any value above 32.
constexpr uintptr_t kStarted = 42;

std::u16string_view TextOf(LPCWSTR text) { return text != nullptr ? std::u16string_view(text) : std::u16string_view(); }

bool IsProgramFile(std::u16string_view file) {
    std::u16string_view name = ppc::kernel::DeviceFileName(file);
    size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos || ppc::kernel::SameTextIgnoringCase(name.substr(dot), u".exe");
}

int ShellErrorOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
        case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
        case ERROR_NOT_ENOUGH_MEMORY: return SE_ERR_OOM;
        default: return SE_ERR_NOASSOC;
    }
}

BOOL Fail(LPSHELLEXECUTEINFO info, DWORD error) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(uintptr_t(ShellErrorOf(error)));
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (info == nullptr || (info->cbSize != sizeof(SHELLEXECUTEINFO) && info->cbSize != kDeviceRecordSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view file = TextOf(info->lpFile);
    std::u16string_view parameters = TextOf(info->lpParameters);
    std::u16string_view verb = TextOf(info->lpVerb);
    auto trace = [&](bool started) {
        ppc::kernel::Trace("shellexecute " + ppc::kernel::TraceQuote(file) + " " + ppc::kernel::TraceQuote(parameters) +
                           (started ? " ok" : " fail"));
    };
    if ((info->fMask & ~kMasksTaken) != 0 || !(verb.empty() || ppc::kernel::SameTextIgnoringCase(verb, u"open")) ||
        !IsProgramFile(file)) {
        // Opening documents through their programs, other verbs, and the
        // record's optional parts.
        ppc::kernel::NotImplemented("ShellExecuteEx", "mask " + std::to_string(info->fMask) + ", verb " +
                                                          ppc::kernel::TraceQuote(verb) + ", file " +
                                                          ppc::kernel::TraceQuote(file));
        trace(false);
        return Fail(info, ERROR_CALL_NOT_IMPLEMENTED);
    }
    // The device has no current folder: lpDirectory changes nothing, and the
    // window shown first is the program's own choice.
    ppc::kernel::StartedProgram started = ppc::kernel::StartDeviceProgram(file, parameters);
    trace(started.process != nullptr);
    if (started.process == nullptr) return Fail(info, started.error);
    info->hInstApp = reinterpret_cast<HINSTANCE>(kStarted);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        info->hProcess = started.process;
    } else {
        CloseHandle(started.process);
    }
    return TRUE;
}
