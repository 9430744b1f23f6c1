// The helper's command grammar as one table: each command text, the
// operation it reaches through a recording stand-in and the arguments it
// passes, day values compared bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <objbase.h>

#include "../../../helper/dispatch/helper_command.h"
#include "kernel/unicode_text.h"
#include "recording_operations.h"

namespace ppc::testing {
namespace {

// The value needs more than 32 bits, so a handle cut to 32 bits on its way to an operation would
// no longer equal it and would be recorded as "other window".
HWND const HelperWindow = reinterpret_cast<HWND>(uintptr_t(0x7F0012345678));

// 55816440 minutes: 13 February 2006 10:00, multiplied (divided it would end in ...55).
const std::string Feb13 = Bits(uint64_t(0x40E2ED2D55555556));
const std::string Day0 = Bits(uint64_t(0));
// 2.0, what 2880 minutes come to at 1440 a day.
const std::string Day2 = Bits(uint64_t(0x4000000000000000));
// The day value of 1367997120 minutes, which is 949998 times 1440.
const std::string NoDate = Bits(uint64_t(0x412CFDDC00000000));  // 949998.0

// Runs one command against an emptied record. The expected window has to be set before the
// dispatch, because handles are turned into text while the operation is being recorded. The result
// is a copy, so the next call's clear does not touch it.
std::vector<RecordedCall> Dispatch(const std::u16string& command) {
    RecordedCalls().clear();
    SetExpectedWindow(HelperWindow);
    DispatchHelperCommand(HelperWindow, command.c_str());
    // COM is given back as often as it was started.
    HRESULT after = CoInitializeEx(nullptr, 0);
    // S_OK says that this was the thread's first start; one left over from the command would make
    // the answer S_FALSE.
    EXPECT_EQ(after, S_OK) << "COM left started after " << kernel::ToUtf8(command);
    // S_FALSE counts as a start as well and has to be given back like S_OK.
    if (SUCCEEDED(after)) CoUninitialize();
    return RecordedCalls();
}

// An expected call. Its last member is true, so comparing it with a recorded call also demands
// that COM was started while the operation ran.
RecordedCall Call(std::string operation, std::vector<std::string> arguments) {
    return RecordedCall{std::move(operation), std::move(arguments), true};
}

// Each row gives a command and the full list of calls it must cause, in order; an empty list means
// nothing may run. In "PO C T 1439|2880" the letters O, C and T choose OutlookCreateTask, and the
// two fields become days: 1439 minutes are less than one day and give 0, 2880 give 2. The
// appointment row with the same numbers keeps the fraction of 1439. "PO O T 5|x" has exactly 10
// characters and runs, while "PO O T 5|" has 9 and does not.
TEST(HelperCommandGrammar, EachCommandReachesItsOperationWithItsArguments) {
    struct Case {
        std::u16string command;
        std::vector<RecordedCall> calls;
    } cases[] = {
        // Every row of the dispatch table.
        {u"PI T A 1234|55816440", {Call("PiExpandAppointment", {"1234", Feb13, "hwnd"})}},
        {u"PI T T 77|", {Call("PiExpandTask", {"77", "hwnd"})}},
        {u"PI E A 1234|55816440", {Call("PiEditAppointment", {"1234", Feb13, "hwnd"})}},
        {u"PI E T 55|", {Call("PiEditTask", {"55"})}},
        {u"PI E C 56|", {Call("PiEditContact", {"56"})}},
        {u"PI C A 55816440|90", {Call("PiCreateAppointment", {Feb13, "90", "0"})}},
        {u"PI C T 55816440|90", {Call("PiCreateTask", {Feb13, "0"})}},
        {u"PI C N 1|2", {Call("PiCreateNote", {"hwnd"})}},
        {u"PI O A 1234|55816440", {Call("PiOpenAppointment", {"1234", Feb13})}},
        {u"PI O T 55|", {Call("PiOpenTask", {"55"})}},
        {u"PI O C 56|", {Call("PiOpenContact", {"56"})}},
        {u"PI O N x|\\Temp\\n1",
         {Call("PiOpenNote", {"\"\\Temp\\n1\""}), Call("OutlookOpenNote", {"hwnd", "\"\\Temp\\n1\""})}},
        {u"PI D N |\\Temp\\n1", {Call("PiDeleteNote", {"\"\\Temp\\n1\""})}},
        {u"PO E A 1234|55816440", {Call("OutlookEditOccurrence", {"hwnd", "1234", Feb13})}},
        {u"PO E T 55|", {Call("OutlookEditItem", {"hwnd", "55"})}},
        {u"PO E C 56|", {Call("OutlookEditItem", {"hwnd", "56"})}},
        {u"PO C A 1439|2880",
         {Call("OutlookCreateAppointment", {"hwnd", Bits(uint64_t(0x3FEFFA4FA4FA4FA5)), Day2})}},
        {u"PO C T 1439|2880", {Call("OutlookCreateTask", {"hwnd", Day0, Day2})}},
        {u"PO O A 1234|55816440", {Call("OutlookOpenAppointment", {"hwnd", "1234", Feb13})}},
        {u"PO O T 55|", {Call("OutlookOpenTask", {"hwnd", "55"})}},
        {u"PO O C 56|", {Call("OutlookOpenContact", {"hwnd", "56"})}},
        {u"PO O N |\\Temp\\n1", {Call("OutlookOpenNote", {"hwnd", "\"\\Temp\\n1\""})}},
        // Length: 10 characters are enough, fewer are not, even with every letter right.
        {u"PO O T5|", {}},
        {u"PO O T 5|", {}},
        {u"PO O T 5|x", {Call("OutlookOpenTask", {"hwnd", "5"})}},
        // The "|" is required, and only one after position 6 counts.
        {u"PO O T 55", {}},
        {u"PO|O|T|55", {}},
        {u"PO|O|T|55|", {Call("OutlookOpenTask", {"hwnd", "55"})}},
        // Letters are exact upper-case codes; separators may be anything.
        {u"po o t 55|", {}},
        {u"pO O T 55|", {}},
        {u"PO O t 55|", {}},
        {u"XO O T 55|", {}},
        {u"PO-O-T-55|", {Call("OutlookOpenTask", {"hwnd", "55"})}},
        {u"POxOxTx55|", {Call("OutlookOpenTask", {"hwnd", "55"})}},
        {u"PO\u00A0O\u4E2DT\U0001F600|", {}},  // a surrogate pair moves the kind off position 5
        {u"PO\u00A0O\u4E2DT\u200B55|", {Call("OutlookOpenTask", {"hwnd", "55"})}},
        // Fields: F2 keeps further bars and reads as far as its digits go.
        {u"PO O A 12|3|4", {Call("OutlookOpenAppointment", {"hwnd", "12", Bits(uint64_t(0x3F61111111111111))})}},
        {u"PO O T  +55|", {Call("OutlookOpenTask", {"hwnd", "55"})}},
        {u"PO O T \t-7x|", {Call("OutlookOpenTask", {"hwnd", "-7"})}},
        {u"PO O T x55|", {Call("OutlookOpenTask", {"hwnd", "0"})}},
        {u"PO O T 55abc|", {Call("OutlookOpenTask", {"hwnd", "55"})}},
        {u"PO O T |", {}},
        {u"PO O T |||", {Call("OutlookOpenTask", {"hwnd", "0"})}},
        {u"PO O N xy|", {Call("OutlookOpenNote", {"hwnd", "\"\""})}},
        // An oid with its top bit set arrives in its signed form; the
        // platform's reading holds larger numbers to the 32-bit range.
        {u"PO O T -1294967296|", {Call("OutlookOpenTask", {"hwnd", "-1294967296"})}},
        {u"PO O T 3000000000|", {Call("OutlookOpenTask", {"hwnd", "2147483647"})}},
        // Day values: negative minutes, whole days toward zero, the no-date value exactly.
        {u"PO C A -1440|-1", {Call("OutlookCreateAppointment", {"hwnd", Bits(uint64_t(0xBFF0000000000000)),
                                                                Bits(uint64_t(0xBF46C16C16C16C17))})}},
        {u"PO C T -1|-1440", {Call("OutlookCreateTask", {"hwnd", Day0, Bits(uint64_t(0xBFF0000000000000))})}},
        {u"PO C T 1367997120|1367997120", {Call("OutlookCreateTask", {"hwnd", NoDate, NoDate})}},
        {u"PO C A 1367997120|0", {Call("OutlookCreateAppointment", {"hwnd", NoDate, Day0})}},
        // Commands that do nothing.
        {u"PO C N 1|2", {}},
        {u"PO D A 1|2", {}},
        {u"PI T C 1|2", {}},
        {u"PO T A 1|2", {}},
        {u"PO E N 1|2", {}},
        {u"PI C C 1|2", {}},
        {u"PI E N 1|2", {}},
        {u"", {}},
    };
    // With FALSE the "PI O N" row goes on to OutlookOpenNote, which is why it expects two calls.
    SetPiOpenNoteResult(FALSE);
    for (const Case& test : cases) {
        SCOPED_TRACE(kernel::ToUtf8(test.command));
        EXPECT_EQ(Dispatch(test.command), test.calls);
    }
}

// The counterpart of the two-call row in the table: when PiOpenNote answers TRUE, OutlookOpenNote
// must not be called for the same path.
TEST(HelperCommandGrammar, ANoteThatPocketInformantTakesDoesNotOpenInNotes) {
    SetPiOpenNoteResult(TRUE);
    EXPECT_EQ(Dispatch(u"PI O N x|\\Temp\\n1"), std::vector<RecordedCall>{Call("PiOpenNote", {"\"\\Temp\\n1\""})});
    // The answer is shared by the whole process, so it is put back for the tests that follow.
    SetPiOpenNoteResult(FALSE);
}

// Tries 4 targets, 6 actions and 5 kinds, 120 commands in all, and expects the 22 combinations in
// the map to run their operation and the other 98 to run nothing. X stands in each set as a letter
// that no row uses.
TEST(HelperCommandGrammar, OnlyTheTableCombinationsRunAnything) {
    const std::map<std::u16string, std::string> rows = {
        {u"ITA", "PiExpandAppointment"},   {u"ITT", "PiExpandTask"},        {u"IEA", "PiEditAppointment"},
        {u"IET", "PiEditTask"},            {u"IEC", "PiEditContact"},       {u"ICA", "PiCreateAppointment"},
        {u"ICT", "PiCreateTask"},          {u"ICN", "PiCreateNote"},        {u"IOA", "PiOpenAppointment"},
        {u"IOT", "PiOpenTask"},            {u"IOC", "PiOpenContact"},       {u"ION", "PiOpenNote"},
        {u"IDN", "PiDeleteNote"},          {u"OEA", "OutlookEditOccurrence"}, {u"OET", "OutlookEditItem"},
        {u"OEC", "OutlookEditItem"},       {u"OCA", "OutlookCreateAppointment"}, {u"OCT", "OutlookCreateTask"},
        {u"OOA", "OutlookOpenAppointment"}, {u"OOT", "OutlookOpenTask"},   {u"OOC", "OutlookOpenContact"},
        {u"OON", "OutlookOpenNote"},
    };
    // TRUE keeps "PI O N" to a single call; with FALSE it would make two and fail the size check
    // below.
    SetPiOpenNoteResult(TRUE);
    int reached = 0;
    for (char16_t target : std::u16string(u"IOPX"))
        for (char16_t action : std::u16string(u"OECDTX"))
            for (char16_t kind : std::u16string(u"ATCNX")) {
                std::u16string letters{target, action, kind};
                // The fields "1|2" bring the command to exactly 10 characters, the shortest length
                // that is accepted, so a command that runs nothing does so because of its letters.
                std::u16string command = u"P" + std::u16string(1, target) + u" " + action + u" " + kind + u" 1|2";
                std::vector<RecordedCall> calls = Dispatch(command);
                auto row = rows.find(letters);
                if (row == rows.end()) {
                    // The message is evaluated when the check fails, and then there is at least
                    // one call, so front() has an element to return.
                    EXPECT_TRUE(calls.empty()) << kernel::ToUtf8(command) << " ran " << calls.front().operation;
                } else {
                    ++reached;
                    // Stops the test here, since the next line reads the first call.
                    ASSERT_EQ(calls.size(), 1u) << kernel::ToUtf8(command);
                    EXPECT_EQ(calls[0].operation, row->second) << kernel::ToUtf8(command);
                }
            }
    // Proves that the loops met all the rows; a key in the map that no combination spells would
    // otherwise go unnoticed.
    EXPECT_EQ(reached, 22);
    SetPiOpenNoteResult(FALSE);
}

// Of the 300 letters 247 arrive. The path is argument 1, after the window, and the quotes around
// it come from the recording.
TEST(HelperCommandGrammar, TheArgumentTextIsCutAt248Characters) {
    std::u16string path(300, u'n');
    std::vector<RecordedCall> calls = Dispatch(u"PO O N |" + path);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments[1], "\"" + std::string(247, 'n') + "\"");
}

// One in 1440 has no exact double, so the factor itself is checked first and then its products.
// For 55816440 the product is 38761 days and 10 hours, and Whole leaves 38761.
TEST(HelperCommandGrammar, MinutesBecomeDaysByMultiplyingWithTheNearestDoubleToOneIn1440) {
    EXPECT_EQ(std::bit_cast<uint64_t>(MINUTES_TO_DAYS), 0x3F46C16C16C16C17u);
    struct Case {
        LONG minutes;
        uint64_t days;
        uint64_t whole;
    } cases[] = {
        {55816440, 0x40E2ED2D55555556u, 0x40E2ED2000000000u},
        {1439, 0x3FEFFA4FA4FA4FA5u, 0},
        {-1, 0xBF46C16C16C16C17u, 0},
        {1367997120, 0x412CFDDC00000000u, 0x412CFDDC00000000u},
        {5, 0x3F6C71C71C71C71Du, 0},  // 5 / 1440 would end in ...1C
    };
    for (const Case& test : cases) {
        // The bits are compared because two doubles that differ in sign of zero alone are equal as
        // numbers: for -1 minute Whole has to give plain 0, not negative zero.
        EXPECT_EQ(std::bit_cast<uint64_t>(Days(test.minutes)), test.days) << test.minutes;
        EXPECT_EQ(std::bit_cast<uint64_t>(Whole(Days(test.minutes))), test.whole) << test.minutes;
    }
}

}  // namespace
}  // namespace ppc::testing
