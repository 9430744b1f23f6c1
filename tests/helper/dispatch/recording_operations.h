// A stand-in for every operation the helper's commands reach: each call is
// recorded with its arguments, doubles as their exact bits.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "windows.h"

namespace ppc::testing {

struct RecordedCall {
    std::string operation;
    // Each argument as text: numbers in decimal, doubles as "d:" and their
    // 16 hexadecimal digits, windows as "hwnd", texts quoted.
    std::vector<std::string> arguments;
    bool comStarted = false;  // COM was started on the thread during the call
    bool operator==(const RecordedCall&) const = default;
};
void PrintTo(const RecordedCall& call, std::ostream* out);

std::vector<RecordedCall>& RecordedCalls();
// What the stand-in PiOpenNote answers.
void SetPiOpenNoteResult(BOOL result);
// The window the calls are expected to pass; others record as "other window".
void SetExpectedWindow(HWND window);
// A double's argument text, for tables.
std::string Bits(double value);
std::string Bits(uint64_t bits);
// Called during each recorded operation, when set.
void SetDuringOperation(void (*action)());

}  // namespace ppc::testing
