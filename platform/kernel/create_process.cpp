// CreateProcess and GetExitCodeProcess, with the trace line of a start.
#include "ce/processes.h"
#include "kernel/device_programs.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "kernel/waitable_objects.h"

// Turns a start request into a StartDeviceProgram call and hands the result back as handles whose
// exit code GetExitCodeProcess reads. Arguments are checked first, so a refused call starts
// nothing and writes no createprocess line; past the checks, a failed start is traced as well as a
// successful one. Each failure returns FALSE.
BOOL CreateProcess(LPCWSTR imageName, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                   LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                   LPPROCESS_INFORMATION processInformation) {
    // What the device does not take must be left out, as it says.
    if (imageName == nullptr || processAttributes != nullptr || threadAttributes != nullptr || inheritHandles ||
        environment != nullptr || currentDirectory != nullptr || startupInfo != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (creationFlags != 0) {
        ppc::kernel::NotImplemented("CreateProcess", "creation flags " + std::to_string(creationFlags));
        return FALSE;
    }
    std::u16string_view parameters = commandLine != nullptr ? std::u16string_view(commandLine) : std::u16string_view();
    ppc::kernel::StartedProgram started = ppc::kernel::StartDeviceProgram(imageName, parameters);
    ppc::kernel::Trace("createprocess " + ppc::kernel::TraceQuote(imageName) + " " +
                       ppc::kernel::TraceQuote(parameters) + (started.process != nullptr ? " ok" : " fail"));
    if (started.process == nullptr) {
        SetLastError(started.error);
        return FALSE;
    }
    // The caller wants no handles, so the one from the start is closed here rather than left open;
    // the call still reports success.
    if (processInformation == nullptr) {
        CloseHandle(started.process);
        return TRUE;
    }
    processInformation->hProcess = started.process;
    // The program's first thread ends with it: a second handle on the same end.
    processInformation->hThread = ppc::kernel::AddHandle(ppc::kernel::ObjectOf(started.process));
    processInformation->dwProcessId = started.processId;
    // There is no separate thread id to give, so both id fields carry the process id.
    processInformation->dwThreadId = started.processId;
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    std::shared_ptr<ppc::kernel::WaitableObject> object = ppc::kernel::ObjectOf(process);
    // A handle to another kind of object and a null exitCode fail with the same error. The hThread
    // of CreateProcess passes, since it refers to the process's own object.
    if (!object || object->kind != ppc::kernel::WaitableObject::Kind::Process || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->exitCode;
    return TRUE;
}
