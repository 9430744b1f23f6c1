// Records what window procedures receive, so that tests can compare it with
// the sequence the platform sends for an action.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace ppc::testing {

struct Received {
    std::string window;  // the name the test gave the window
    UINT message;
    WPARAM wParam;
    bool operator==(const Received&) const = default;
};

// Messages that tests compare; the others (WM_GETTEXT and the like) are left out.
bool IsRecorded(UINT message);

std::vector<Received>& Log();
void Name(HWND window, std::string name);
std::string NameOf(HWND window);

// A window class whose procedure records and then does the default.
void RegisterRecordingClass();
constexpr const char16_t* RecordingClass = u"RecordingWindow";

std::string Describe(const std::vector<Received>& messages);

}  // namespace ppc::testing
