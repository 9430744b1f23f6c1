// libFuzzer target: tessaly's command line, read as UTF-16 and terminated,
// the way the program takes it (cut to 255 characters in its buffer), then
// through its grammar and dispatch table to stand-ins of the operations,
// which read every text they are given. Any command is run or ignored; none
// reads outside what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include "../helper/dispatch/helper_command.h"
#include "../helper/dispatch/helper_window.h"
#include "../helper/outlook/outlook_actions.h"
#include "../helper/pitools/pi_tools.h"

namespace {

// Reads the whole text, as an operation handing it on would.
void Touch(const WCHAR* text) {
    if (text == nullptr) std::abort();
    volatile size_t length = std::char_traits<char16_t>::length(text);
    if (length >= ARGUMENT_TEXT_SIZE) std::abort();
}

}  // namespace

void OutlookOpenAppointment(HWND, LONG, DOUBLE) {}
void OutlookEditOccurrence(HWND, LONG, DOUBLE) {}
void OutlookEditItem(HWND, LONG) {}
void OutlookOpenTask(HWND, LONG) {}
void OutlookOpenContact(HWND, LONG) {}
void OutlookCreateAppointment(HWND, DOUBLE, DOUBLE) {}
void OutlookCreateTask(HWND, DOUBLE, DOUBLE) {}
BOOL OutlookOpenNote(HWND, const WCHAR* path) {
    Touch(path);
    return TRUE;
}

BOOL PiExpandAppointment(LONG, DOUBLE, HWND) { return FALSE; }
BOOL PiExpandTask(LONG, HWND) { return FALSE; }
BOOL PiEditAppointment(LONG, DOUBLE, HWND) { return FALSE; }
BOOL PiEditTask(LONG) { return FALSE; }
BOOL PiEditContact(LONG) { return FALSE; }
BOOL PiCreateAppointment(DOUBLE, LONG, LONG) { return FALSE; }
BOOL PiCreateTask(DOUBLE, LONG) { return FALSE; }
BOOL PiCreateNote(HWND) { return FALSE; }
BOOL PiOpenAppointment(LONG, DOUBLE) { return FALSE; }
BOOL PiOpenTask(LONG) { return FALSE; }
BOOL PiOpenContact(LONG) { return FALSE; }
BOOL PiOpenNote(const WCHAR* path) {
    Touch(path);
    return FALSE;
}
BOOL PiDeleteNote(const WCHAR* path) {
    Touch(path);
    return FALSE;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string command(size / 2, u'\0');
    std::memcpy(command.data(), data, command.size() * 2);
    CopyHelperCommand(command.c_str());
    DispatchHelperCommand(nullptr, HelperCommand);
    return 0;
}
