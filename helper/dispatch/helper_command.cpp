/*
 * Turns one line of text into a single call on either the Pi or the Outlook operations.
 * DispatchHelperCommand starts COM and hands the line to RunHelperCommand, which checks its
 * length, splits its argument text at the bar and reads both halves as numbers. FindCommandRow
 * then matches three letters against a constant table, and the row's small adapter picks the
 * fields its operation takes, turning minutes into days where needed. Nothing is reported back: a
 * line that is too short, has no bar or matches no row ends silently.
 */
#include "helper_command.h"

#include <objbase.h>

#include "../outlook/outlook_actions.h"
#include "../pitools/pi_tools.h"

// What one command carries, once read.
struct ParsedHelperCommand {
    HWND window;
    LONG number1;         // read from field1
    LONG number2;         // read from field2
    // Both texts point into RunHelperCommand's stack buffer, so they hold only until the operation
    // returns.
    const WCHAR* field1;  // the argument text before its first "|"
    const WCHAR* field2;  // after it, further "|" included
};

// One shape for all adapters, so that a single table can hold operations whose own parameters
// differ.
typedef void (*HelperOperationCall)(const ParsedHelperCommand* command);

struct HelperCommandRow {
    WCHAR target;  // position 1
    WCHAR action;  // position 3
    WCHAR kind;    // position 5
    HelperOperationCall call;
};

// The factor lies slightly above 1/1440, so a whole number of days never comes out just below
// itself: 2880 minutes give 2.0, which Whole keeps as 2.
double Days(LONG minutes) { return (double)minutes * MINUTES_TO_DAYS; }

// The cast drops the time of day: 1.5 becomes 1.0 and -1.5 becomes -1.0.
double Whole(double days) { return (double)(LONG)days; }

static void CallPiExpandAppointment(const ParsedHelperCommand* c) {
    PiExpandAppointment(c->number1, Days(c->number2), c->window);
}
static void CallPiExpandTask(const ParsedHelperCommand* c) { PiExpandTask(c->number1, c->window); }
static void CallPiEditAppointment(const ParsedHelperCommand* c) {
    PiEditAppointment(c->number1, Days(c->number2), c->window);
}
static void CallPiEditTask(const ParsedHelperCommand* c) { PiEditTask(c->number1); }
static void CallPiEditContact(const ParsedHelperCommand* c) { PiEditContact(c->number1); }
static void CallPiCreateAppointment(const ParsedHelperCommand* c) {
    // Only the first field is a time here; the second goes on as the plain number, unlike in
    // CallOutlookCreateAppointment, where both become days.
    PiCreateAppointment(Days(c->number1), c->number2, 0);
}
static void CallPiCreateTask(const ParsedHelperCommand* c) { PiCreateTask(Days(c->number1), 0); }
static void CallPiCreateNote(const ParsedHelperCommand* c) { PiCreateNote(c->window); }
static void CallPiOpenAppointment(const ParsedHelperCommand* c) { PiOpenAppointment(c->number1, Days(c->number2)); }
static void CallPiOpenTask(const ParsedHelperCommand* c) { PiOpenTask(c->number1); }
static void CallPiOpenContact(const ParsedHelperCommand* c) { PiOpenContact(c->number1); }
// A note that Pocket Informant does not take opens in the Notes program.
static void CallPiOpenNote(const ParsedHelperCommand* c) {
    if (!PiOpenNote(c->field2)) OutlookOpenNote(c->window, c->field2);
}
static void CallPiDeleteNote(const ParsedHelperCommand* c) { PiDeleteNote(c->field2); }
static void CallOutlookEditOccurrence(const ParsedHelperCommand* c) {
    OutlookEditOccurrence(c->window, c->number1, Days(c->number2));
}
static void CallOutlookEditItem(const ParsedHelperCommand* c) { OutlookEditItem(c->window, c->number1); }
static void CallOutlookCreateAppointment(const ParsedHelperCommand* c) {
    OutlookCreateAppointment(c->window, Days(c->number1), Days(c->number2));
}
static void CallOutlookCreateTask(const ParsedHelperCommand* c) {
    // Both times lose their hours: 2160 minutes are day 1.5 and arrive as 1.0.
    OutlookCreateTask(c->window, Whole(Days(c->number1)), Whole(Days(c->number2)));
}
static void CallOutlookOpenAppointment(const ParsedHelperCommand* c) {
    OutlookOpenAppointment(c->window, c->number1, Days(c->number2));
}
static void CallOutlookOpenTask(const ParsedHelperCommand* c) { OutlookOpenTask(c->window, c->number1); }
static void CallOutlookOpenContact(const ParsedHelperCommand* c) { OutlookOpenContact(c->window, c->number1); }
static void CallOutlookOpenNote(const ParsedHelperCommand* c) { OutlookOpenNote(c->window, c->field2); }

// Every command the helper knows; any other combination does nothing.
static const HelperCommandRow HELPER_COMMAND_TABLE[] = {
    {'I', 'T', 'A', CallPiExpandAppointment},
    {'I', 'T', 'T', CallPiExpandTask},
    {'I', 'E', 'A', CallPiEditAppointment},
    {'I', 'E', 'T', CallPiEditTask},
    {'I', 'E', 'C', CallPiEditContact},
    {'I', 'C', 'A', CallPiCreateAppointment},
    {'I', 'C', 'T', CallPiCreateTask},
    {'I', 'C', 'N', CallPiCreateNote},
    {'I', 'O', 'A', CallPiOpenAppointment},
    {'I', 'O', 'T', CallPiOpenTask},
    {'I', 'O', 'C', CallPiOpenContact},
    {'I', 'O', 'N', CallPiOpenNote},
    {'I', 'D', 'N', CallPiDeleteNote},
    {'O', 'E', 'A', CallOutlookEditOccurrence},
    {'O', 'E', 'T', CallOutlookEditItem},
    {'O', 'E', 'C', CallOutlookEditItem},
    {'O', 'C', 'A', CallOutlookCreateAppointment},
    {'O', 'C', 'T', CallOutlookCreateTask},
    {'O', 'O', 'A', CallOutlookOpenAppointment},
    {'O', 'O', 'T', CallOutlookOpenTask},
    {'O', 'O', 'C', CallOutlookOpenContact},
    {'O', 'O', 'N', CallOutlookOpenNote},
};

// Compares positions 1, 3 and 5 exactly, case included, and ignores what stands at 2, 4 and 6. It
// reads up to position 5 without looking for the terminator, so the caller must have checked the
// length first.
static const HelperCommandRow* FindCommandRow(const WCHAR* command) {
    if (command[0] != 'P') return NULL;
    for (size_t index = 0; index < sizeof(HELPER_COMMAND_TABLE) / sizeof(HELPER_COMMAND_TABLE[0]); ++index) {
        const HelperCommandRow* row = &HELPER_COMMAND_TABLE[index];
        if (command[1] == row->target && command[3] == row->action && command[5] == row->kind) return row;
    }
    return NULL;
}

// Runs the command's operation; COM is started around it by the caller.
static void RunHelperCommand(HWND window, const WCHAR* command) {
    // Must come before the copy from position 7 and the letter lookup, which both index into the
    // command unchecked.
    if (wcslen(command) < HELPER_COMMAND_MIN_LENGTH) return;
    WCHAR argumentText[ARGUMENT_TEXT_SIZE];
    wcsncpy(argumentText, command + 7, ARGUMENT_TEXT_SIZE - 1);
    // wcsncpy leaves no terminator when it fills its whole count.
    argumentText[ARGUMENT_TEXT_SIZE - 1] = 0;
    WCHAR* bar = wcschr(argumentText, '|');
    // The bar is required even for operations that use one field or none.
    if (!bar) return;
    *bar = 0;
    ParsedHelperCommand parsed;
    parsed.window = window;
    parsed.field1 = argumentText;
    parsed.field2 = bar + 1;
    // For "PI-T-A-123|2880" the fields are "123" and "2880", so CallPiExpandAppointment gets item
    // 123 and day 2.0. Text without leading digits reads as 0, which does no harm to the note
    // commands, as they take field2 as text.
    parsed.number1 = (LONG)_wtol(parsed.field1);
    parsed.number2 = (LONG)_wtol(parsed.field2);
    const HelperCommandRow* row = FindCommandRow(command);
    if (row) row->call(&parsed);
}

void DispatchHelperCommand(HWND window, const WCHAR* command) {
    // Success includes S_FALSE, for a thread that already had COM started; that too must be
    // balanced by CoUninitialize.
    if (FAILED(CoInitializeEx(NULL, 0))) return;
    RunHelperCommand(window, command);
    // Once on every way out, the short and unsplit commands included.
    CoUninitialize();
}
