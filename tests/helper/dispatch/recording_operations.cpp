/*
 * Defines the operations that the helper's dispatcher calls, so that a test linked with them sees
 * what a command would do without doing it. Each one hands its name and arguments to a common
 * template, which turns them into text, finds out whether COM is running, appends the call to a
 * shared list and then runs the test's hook, if there is one. The list, the expected window, the
 * hook and the answer of PiOpenNote belong to the whole process, so a test sets or clears what it
 * depends on before it sends a command.
 */
#include "recording_operations.h"

#include <bit>
#include <cstdio>

#include <objbase.h>

#include "../../../helper/outlook/outlook_actions.h"
#include "../../../helper/pitools/pi_tools.h"
#include "kernel/unicode_text.h"

namespace ppc::testing {
namespace {

BOOL piOpenNoteResult = FALSE;
HWND expectedWindow = nullptr;
void (*duringOperation)() = nullptr;

// The overloads choose the text form by the argument's type, so an operation's signature decides
// how its values are recorded: a LONG of 90 gives "90", a DOUBLE its bits.
std::string Argument(LONG value) { return std::to_string(value); }
std::string Argument(DOUBLE value) { return Bits(value); }
std::string Argument(HWND value) { return value == expectedWindow ? "hwnd" : "other window"; }
std::string Argument(const WCHAR* value) { return "\"" + kernel::ToUtf8(value) + "\""; }

// Arguments become text at once, so the record stays good after the caller's window or path is
// gone.
template <typename... Arguments>
void Record(const char* operation, Arguments... arguments) {
    RecordedCall call{operation, {Argument(arguments)...}};
    // A second start on a started thread answers S_FALSE.
    HRESULT started = CoInitializeEx(nullptr, 0);
    // S_FALSE means that the caller had already started COM on this thread; S_OK would mean that
    // this probe was the first start.
    call.comStarted = started == S_FALSE;
    // Gives back the probe's own start, which leaves the caller's count as it was.
    if (SUCCEEDED(started)) CoUninitialize();
    RecordedCalls().push_back(call);
    // Runs after the call is stored, so the hook finds it in the list, and an operation that the
    // hook sets off is recorded behind it.
    if (duringOperation) duringOperation();
}

}  // namespace

std::vector<RecordedCall>& RecordedCalls() {
    static std::vector<RecordedCall> calls;
    return calls;
}

// Found by GoogleTest through the namespace of RecordedCall, so a failed comparison prints calls
// in readable form.
void PrintTo(const RecordedCall& call, std::ostream* out) {
    *out << call.operation << "(";
    for (size_t index = 0; index < call.arguments.size(); ++index) *out << (index ? ", " : "") << call.arguments[index];
    *out << ")" << (call.comStarted ? "" : " without COM");
}

void SetPiOpenNoteResult(BOOL result) { piOpenNoteResult = result; }
void SetExpectedWindow(HWND window) { expectedWindow = window; }
void SetDuringOperation(void (*action)()) { duringOperation = action; }

// Goes through the integer overload, so a computed double and a table's hexadecimal constant give
// the same text exactly when their bits agree.
std::string Bits(double value) { return Bits(std::bit_cast<uint64_t>(value)); }

// The text takes 19 bytes with its end: "d:", 16 digits padded with zeros, and the terminator.
std::string Bits(uint64_t bits) {
    char text[24];
    std::snprintf(text, sizeof text, "d:%016llX", static_cast<unsigned long long>(bits));
    return text;
}

}  // namespace ppc::testing

using ppc::testing::Record;

void OutlookOpenAppointment(HWND window, LONG oid, DOUBLE date) { Record("OutlookOpenAppointment", window, oid, date); }
void OutlookEditOccurrence(HWND window, LONG oid, DOUBLE date) { Record("OutlookEditOccurrence", window, oid, date); }
void OutlookEditItem(HWND window, LONG oid) { Record("OutlookEditItem", window, oid); }
void OutlookOpenTask(HWND window, LONG oid) { Record("OutlookOpenTask", window, oid); }
void OutlookOpenContact(HWND window, LONG oid) { Record("OutlookOpenContact", window, oid); }
void OutlookCreateAppointment(HWND window, DOUBLE start, DOUBLE end) {
    Record("OutlookCreateAppointment", window, start, end);
}
void OutlookCreateTask(HWND window, DOUBLE startDate, DOUBLE dueDate) {
    Record("OutlookCreateTask", window, startDate, dueDate);
}
BOOL OutlookOpenNote(HWND window, const WCHAR* path) {
    Record("OutlookOpenNote", window, path);
    return TRUE;
}

BOOL PiExpandAppointment(LONG oid, DOUBLE date, HWND window) {
    Record("PiExpandAppointment", oid, date, window);
    return TRUE;
}
BOOL PiExpandTask(LONG oid, HWND window) {
    Record("PiExpandTask", oid, window);
    return TRUE;
}
BOOL PiEditAppointment(LONG oid, DOUBLE date, HWND window) {
    Record("PiEditAppointment", oid, date, window);
    return TRUE;
}
BOOL PiEditTask(LONG oid) {
    Record("PiEditTask", oid);
    return TRUE;
}
BOOL PiEditContact(LONG oid) {
    Record("PiEditContact", oid);
    return TRUE;
}
BOOL PiCreateAppointment(DOUBLE start, LONG number, LONG trailing) {
    Record("PiCreateAppointment", start, number, trailing);
    return TRUE;
}
BOOL PiCreateTask(DOUBLE date, LONG trailing) {
    Record("PiCreateTask", date, trailing);
    return TRUE;
}
BOOL PiCreateNote(HWND window) {
    Record("PiCreateNote", window);
    return TRUE;
}
BOOL PiOpenAppointment(LONG oid, DOUBLE date) {
    Record("PiOpenAppointment", oid, date);
    return TRUE;
}
BOOL PiOpenTask(LONG oid) {
    Record("PiOpenTask", oid);
    return TRUE;
}
BOOL PiOpenContact(LONG oid) {
    Record("PiOpenContact", oid);
    return TRUE;
}
// The answer is read after recording, so a hook may still change it. FALSE sends the dispatcher on
// to OutlookOpenNote.
BOOL PiOpenNote(const WCHAR* path) {
    Record("PiOpenNote", path);
    return ppc::testing::piOpenNoteResult;
}
BOOL PiDeleteNote(const WCHAR* path) {
    Record("PiDeleteNote", path);
    return TRUE;
}
