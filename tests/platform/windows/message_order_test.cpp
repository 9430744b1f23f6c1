// What window procedures receive, and in which order, for creation,
// activation, painting and modal dialogs.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "message_recorder.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

using Sequence = std::vector<Received>;

// Describe adds both sequences as readable lines, because gtest has no printer for Received and
// would show only its raw bytes.
void ExpectSequence(const Sequence& expected, const Sequence& actual) {
    EXPECT_EQ(expected, actual) << "expected:\n" << Describe(expected) << "actual:\n" << Describe(actual);
}

class MessageOrder : public RecordingDeviceTest {};

// A second WM_ACTIVATE or an early WM_PAINT would break this list. Painting is absent because the
// test reads the log before it pumps.
const Sequence CreateVisibleTopLevel = {
    {"main", WM_CREATE, 0},
    {"main", WM_SIZE, 0},
    {"main", WM_MOVE, 0},
    {"main", WM_ACTIVATE, WA_ACTIVE},
    {"main", WM_SETFOCUS, 0},
};

TEST_F(MessageOrder, CreatingAVisibleTopLevelWindowActivatesIt) {
    HWND main = MakeTopLevel("main");
    ASSERT_NE(main, nullptr);
    ExpectSequence(CreateVisibleTopLevel, Log());
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    // The rectangle starts at row 26, below the navigation bar, and reaches the bottom of the 240
    // by 320 screen, so the window is 320 - 26 = 294 rows high.
    RECT area;
    GetWindowRect(main, &area);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 26);
    EXPECT_EQ(area.right, 240);
    EXPECT_EQ(area.bottom, 320);
}

const Sequence CreateHiddenTopLevel = {
    {"hidden", WM_CREATE, 0},
    {"hidden", WM_SIZE, 0},
    {"hidden", WM_MOVE, 0},
};

TEST_F(MessageOrder, AHiddenWindowIsNeitherActivatedNorPainted) {
    HWND hidden = MakeTopLevel("hidden", 0);
    // Pumping gives a pending paint the chance to arrive. Without it the missing WM_PAINT would
    // prove nothing, since painting waits for the message loop.
    Pump();
    ExpectSequence(CreateHiddenTopLevel, Log());
    EXPECT_EQ(GetActiveWindow(), nullptr);
    (void)hidden;
}

// The window that loses activation hears of it, and loses the focus, before the new one is told
// that it is active.
const Sequence SecondWindowTakesActivation = {
    {"second", WM_CREATE, 0},
    {"second", WM_SIZE, 0},
    {"second", WM_MOVE, 0},
    {"first", WM_ACTIVATE, WA_INACTIVE},
    {"first", WM_KILLFOCUS, 0},
    {"second", WM_ACTIVATE, WA_ACTIVE},
    {"second", WM_SETFOCUS, 0},
};

TEST_F(MessageOrder, ActivationMovesFromTheFirstWindowToTheSecond) {
    MakeTopLevel("first");
    // Drops what "first" received while it was created, so that the log holds only the change of
    // activation.
    Log().clear();
    HWND second = MakeTopLevel("second");
    ExpectSequence(SecondWindowTakesActivation, Log());
    EXPECT_EQ(GetActiveWindow(), second);
}

// WM_PAINT stands first because the recorder logs a message on entry. The erase is sent from
// within the default paint handling, so it is logged second although the background is erased
// before painting ends.
const Sequence PaintAfterInvalidation = {
    {"main", WM_PAINT, 0},
    {"main", WM_ERASEBKGND, 0},
};

TEST_F(MessageOrder, UpdateWindowPaintsAtOnceAndErasesFirst) {
    HWND main = MakeTopLevel("main");
    // Uses up the paint that creation left pending. Otherwise the later UpdateWindow calls could
    // not be tied to InvalidateRect.
    Pump();
    Log().clear();
    // TRUE asks for the background to be erased, which is why WM_ERASEBKGND is expected here and
    // not in the test that passes FALSE.
    InvalidateRect(main, nullptr, TRUE);
    UpdateWindow(main);
    // The erase message's wParam is the context; compare the order only.
    for (Received& received : Log()) received.wParam = 0;
    ExpectSequence(PaintAfterInvalidation, Log());
    Log().clear();
    UpdateWindow(main);
    EXPECT_TRUE(Log().empty()) << "a valid window is not painted again";
}

TEST_F(MessageOrder, PaintingWaitsUntilTheQueueIsEmpty) {
    HWND main = MakeTopLevel("main");
    Pump();
    Log().clear();
    // The window is invalidated before the command is posted, yet the command arrives first:
    // WM_PAINT is made only when no posted message is left.
    InvalidateRect(main, nullptr, FALSE);
    PostMessage(main, WM_COMMAND, 42, 0);
    Pump();
    ExpectSequence(Sequence{{"main", WM_COMMAND, 42}, {"main", WM_PAINT, 0}}, Log());
}

// A dialog that records what its procedure gets and ends itself with 7 on IDOK.
BOOL CALLBACK EndingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The name must be set before the next line logs WM_INITDIALOG, or the entry would carry "?"
    // as its window.
    if (message == WM_INITDIALOG) Name(dialog, "dialog");
    // The wParam of WM_ERASEBKGND is a device context handle with no fixed value, so it is logged
    // as 0 to keep the sequence comparable.
    if (IsRecorded(message)) Log().push_back(Received{NameOf(dialog), message, message == WM_ERASEBKGND ? 0 : wParam});
    // Posted rather than handled here, so that the dialog is shown, activated and painted before
    // the command ends it.
    if (message == WM_INITDIALOG) PostMessage(dialog, WM_COMMAND, IDOK, 0);
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // The 7 becomes the return value of DialogBoxIndirectParam. It differs from IDOK, so the
        // test can tell the two apart.
        EndDialog(dialog, 7);
        return TRUE;
    }
    // FALSE leaves the message to the dialog's default handling. For WM_INITDIALOG it also means
    // that the default focus is not set.
    return FALSE;
}

// DLGTEMPLATE with no menu, class, title, font or items.
struct EmptyTemplate {
    DLGTEMPLATE header{WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 100, 60};
    // These words are read as the continuation of the header in memory, so they must stay directly
    // behind it and in this order. The third 0 in the header is the item count, so no item data
    // follows them.
    WORD menu = 0, windowClass = 0, title = 0;
};

// The owner is enabled again before the dialog gives up the activation, since a disabled window
// could not take it. WM_DESTROY comes last, when the owner already has the focus back.
const Sequence ModalDialogRun = {
    {"dialog", WM_INITDIALOG, 0},
    // A window that is disabled loses the focus first.
    {"main", WM_KILLFOCUS, 0},
    {"main", WM_ENABLE, FALSE},
    {"dialog", WM_SHOWWINDOW, TRUE},
    {"main", WM_ACTIVATE, WA_INACTIVE},
    {"dialog", WM_ACTIVATE, WA_ACTIVE},
    {"dialog", WM_PAINT, 0},
    {"dialog", WM_ERASEBKGND, 0},
    {"dialog", WM_COMMAND, IDOK},
    {"main", WM_ENABLE, TRUE},
    {"dialog", WM_ACTIVATE, WA_INACTIVE},
    {"main", WM_ACTIVATE, WA_ACTIVE},
    {"main", WM_SETFOCUS, 0},
    {"dialog", WM_DESTROY, 0},
};

TEST_F(MessageOrder, AModalDialogDisablesItsOwnerAndGivesTheActivationBack) {
    HWND main = MakeTopLevel("main");
    Pump();
    Log().clear();
    EmptyTemplate dialogTemplate;
    INT_PTR result = DialogBoxIndirectParam(nullptr, &dialogTemplate.header, main, EndingDialogProc, 0);
    EXPECT_EQ(result, 7);
    ExpectSequence(ModalDialogRun, Log());
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_TRUE(IsWindowEnabled(main));
}

// What a window receives from a key and a tap while it is disabled, and
// once it is enabled again.
const Sequence InputWhileDisabled = {};
// The key gives WM_CHAR 'a' between its down and up messages, in lower case because Shift is not
// held. MK_LBUTTON is set while the stylus is down and gone in the message for its release.
const Sequence InputOnceEnabled = {
    {"main", WM_ENABLE, TRUE},
    {"main", WM_KEYDOWN, 'A'},
    {"main", WM_CHAR, 'a'},
    {"main", WM_KEYUP, 'A'},
    {"main", WM_LBUTTONDOWN, MK_LBUTTON},
    {"main", WM_LBUTTONUP, 0},
};

TEST_F(MessageOrder, ADisabledWindowGetsNoInputNotEvenAsTheActiveWindow) {
    HWND main = MakeTopLevel("main");
    Pump();
    EnableWindow(main, FALSE);
    // Disabling leaves the window active. This is what makes the test meaningful: key input is
    // aimed at this window and still has to be dropped.
    ASSERT_EQ(GetActiveWindow(), main);
    // Puts a key press and a tap straight into the device's input queue, where the next Pump finds
    // them. The tap at 50, 100 lies inside the window, which starts at row 26.
    auto keyAndTap = [] {
        using Event = display::InputEvent;
        Event down{Event::Kind::KeyDown};
        down.virtualKey = 'A';
        Event up = down;
        up.kind = Event::Kind::KeyUp;
        auto& input = windows::Device().input;
        input.insert(input.end(),
                     {down, up, Event{Event::Kind::StylusDown, 50, 100}, Event{Event::Kind::StylusUp, 50, 100}});
    };
    Log().clear();
    keyAndTap();
    Pump();
    ExpectSequence(InputWhileDisabled, Log());
    // The first batch was pumped while the window was disabled. Had it been kept instead of
    // dropped, its messages would now appear in addition to those of the second batch.
    EnableWindow(main, TRUE);
    keyAndTap();
    Pump();
    ExpectSequence(InputOnceEnabled, Log());
}

}  // namespace
}  // namespace ppc::testing
