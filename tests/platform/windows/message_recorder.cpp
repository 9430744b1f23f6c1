/*
 * Records selected window messages in one log shared by the whole process, with each window shown
 * under a name chosen by the test. The class procedure names a window from its creation parameter,
 * logs the message and then passes it to the default procedure. Names and log are function-local
 * statics that outlast a single test, so a caller clears the log before the action it wants to
 * examine. The class has to be registered before a window of it can be created.
 */
#include "message_recorder.h"

#include <map>
#include <sstream>

namespace ppc::testing {

namespace {
std::map<HWND, std::string>& Names() {
    static std::map<HWND, std::string> names;
    return names;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto creation = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // A null creation parameter leaves the window unnamed, and its entries then read "?". The
        // name is set before logging so that WM_CREATE already carries it.
        if (creation->lpCreateParams) Name(window, static_cast<const char*>(creation->lpCreateParams));
    }
    // Logging comes before the default handling, so messages sent from within that handling follow
    // the one that caused them.
    if (IsRecorded(message)) Log().push_back(Received{NameOf(window), message, wParam});
    return DefWindowProc(window, message, wParam, lParam);
}
}  // namespace

bool IsRecorded(UINT message) {
    switch (message) {
        case WM_CREATE: case WM_DESTROY: case WM_SIZE: case WM_MOVE: case WM_ACTIVATE: case WM_SETFOCUS:
        case WM_KILLFOCUS: case WM_PAINT: case WM_ERASEBKGND: case WM_CLOSE: case WM_ENABLE: case WM_SHOWWINDOW:
        case WM_COMMAND: case WM_INITDIALOG: case WM_TIMER: case WM_LBUTTONDOWN: case WM_LBUTTONUP:
        case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
            return true;
        default:
            return false;
    }
}

std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

void Name(HWND window, std::string name) { Names()[window] = std::move(name); }

std::string NameOf(HWND window) {
    auto found = Names().find(window);
    // Uses find rather than operator[], which would add an empty name for an unknown window.
    return found == Names().end() ? "?" : found->second;
}

void RegisterRecordingClass() {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = RecordingClass;
    RegisterClass(&windowClass);
}

std::string Describe(const std::vector<Received>& messages) {
    std::ostringstream text;
    for (const Received& received : messages)
        text << "  " << received.window << " 0x" << std::hex << received.message << std::dec << " wParam " << received.wParam << "\n";
    return text.str();
}

}  // namespace ppc::testing
