// The results list window on its own, its parent recording what a tap sends:
// what the body shows after hits arrive, a clear and scrolling, however long
// the list grows.
#include <memory>
#include <string>

#include "../../../search/results/results_list.h"
#include "panel_device.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

// Drives a results window inside a recording parent and judges it by the composed screen and by
// the messages that parent receives. The fixture creates both windows; tests feed hits through
// AddResult, send timer and mouse messages straight to the window, and compare snapshots taken by
// Body. The long-list fixture adds 300 generated hits and a scroll to the end that checks its own
// steps. The recorded messages live in one vector shared by the tests, which SetUp empties.
constexpr COLORREF Ground = RGB(244, 244, 244);
constexpr COLORREF EvenBand = RGB(231, 239, 244);
constexpr COLORREF OddBand = RGB(199, 219, 254);
// Bottom and right are exclusive: the body covers rows 17 to 178 and columns 1 to 230, so 162 rows
// of 230 pixels. The figures 162 and 230 in the tests below come from here.
constexpr int BodyTop = 17, BodyBottom = 179, BodyLeft = 1, BodyRight = 231;

struct Opened {
    UINT message;
    LPARAM oid;
    bool operator==(const Opened&) const = default;
};
// At file scope because the window procedure is a plain callback with no way to reach the fixture.
std::vector<Opened> opened;

LRESULT CALLBACK RecordingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The range test relies on the open messages having consecutive numbers, from contact to task.
    if (message >= OPEN_CONTACT_MSG && message <= OPEN_TASK_MSG) {
        opened.push_back({message, lParam});
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The font and flags an entry's text is drawn with.
HFONT EntryFont() {
    LOGFONT description{};
    description.lfHeight = 12;
    wcscpy(description.lfFaceName, u"Tahoma");
    return CreateFontIndirect(&description);
}

int TextHeight(const std::u16string& text, int width) {
    HDC context = CreateCompatibleDC(nullptr);
    HFONT font = EntryFont();
    HGDIOBJ previous = SelectObject(context, font);
    RECT area{0, 0, width, 3000};
    // DT_CALCRECT measures without drawing. With DT_WORDBREAK the width is held and the height
    // grows, and DrawText returns that height.
    int height = DrawText(context, text.c_str(), -1, &area, DT_WORDBREAK | DT_CALCRECT);
    // The font has to leave the device context before it is deleted.
    SelectObject(context, previous);
    DeleteObject(font);
    DeleteDC(context);
    return height;
}

class ResultsListWindow : public PanelDevice {
protected:
    void SetUp() override {
        // The base class goes first because the instance and the main window used below come from
        // it.
        PanelDevice::SetUp();
        opened.clear();
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = RecordingParentProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = u"RecordingParent";
        RegisterClass(&windowClass);
        parent = CreateWindowEx(0, u"RecordingParent", u"", WS_CHILD | WS_VISIBLE, 2, 28, 236, 238, mainWindow,
                                nullptr, instance, nullptr);
        ASSERT_NE(parent, nullptr);
        list = std::make_unique<ResultsList>();
        ASSERT_NE(CreateResultsWindow(list.get(), instance, parent), nullptr);
        Pump();
    }
    void TearDown() override {
        // The list object outlives the base teardown, since the window was created with a pointer
        // to it.
        PanelDevice::TearDown();
        list.reset();
    }

    // The results window's pixel at client (x, y), as the screen shows it now.
    COLORREF Shown(int x, int y) {
        POINT origin{0, 0};
        ClientToScreen(list->window, &origin);
        return windows::ComposeScreen().At(origin.x + x, origin.y + y);
    }
    // The body's pixels, row by row.
    std::vector<COLORREF> Body() {
        POINT origin{0, 0};
        ClientToScreen(list->window, &origin);
        const gdi::Surface& screen = windows::ComposeScreen();
        std::vector<COLORREF> pixels;
        // Stored row after row without gaps, which BodyAt relies on to find a pixel.
        for (int y = BodyTop; y < BodyBottom; ++y)
            for (int x = BodyLeft; x < BodyRight; ++x) pixels.push_back(screen.At(origin.x + x, origin.y + y));
        return pixels;
    }
    static COLORREF BodyAt(const std::vector<COLORREF>& body, int x, int y) {
        // For x 2 and y 18 the index is 1 * 230 + 1 = 231.
        return body[size_t((y - BodyTop) * (BodyRight - BodyLeft) + x - BodyLeft)];
    }
    // The colour runs down window column x through the body.
    std::vector<std::pair<COLORREF, int>> Runs(int x) {
        std::vector<std::pair<COLORREF, int>> runs;
        const std::vector<COLORREF> body = Body();
        for (int y = BodyTop; y < BodyBottom; ++y) {
            COLORREF pixel = BodyAt(body, x, y);
            // A run ends where the colour changes, so neighbouring bands can be counted only
            // because their colours alternate. Callers use column 2, left of where the text
            // starts, to keep letters out of the runs.
            if (runs.empty() || runs.back().first != pixel) runs.push_back({pixel, 0});
            ++runs.back().second;
        }
        return runs;
    }
    void Add(ULONG oid, const std::u16string& text, ResultKind kind = RESULT_CONTACT) {
        AddResult(list.get(), oid, text.c_str(), kind);
    }
    // SendMessage returns after the window has handled the message, so a scroll step needs no
    // waiting for a real timer.
    void Scroll(UINT_PTR timer) { SendMessage(list->window, WM_TIMER, timer, 0); }
    void Tap(int x, int y) {
        SendMessage(list->window, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        SendMessage(list->window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // The down arrow's and the up arrow's places, where the body shows pictures.
    static bool UnderArrow(int x, int y) { return x >= 215 && x < 228 && ((y >= 20 && y < 32) || (y >= 165 && y < 177)); }

    HWND parent = nullptr;
    std::unique_ptr<ResultsList> list;
};

const std::u16string Zed = u"Zed alpha beta gamma delta epsilon zeta eta theta";

// An entry keeps its text as it came, cut at 699 units; the band's height is
// the kept text's.
TEST_F(ResultsListWindow, EachEntryKeepsItsTextUpToTheLimit) {
    struct Case {
        size_t length;
        size_t kept;
    };
    static constexpr Case Cases[] = {{0, 0}, {1, 1}, {698, 698}, {699, 699}, {700, 699}, {5000, 699}};
    BeginSearchDisplay(list.get());
    ULONG oid = 1;
    for (const Case& c : Cases) {
        std::u16string text;
        // The letters change with the position, so a shifted or wrongly cut text does not compare
        // equal.
        for (size_t index = 0; index < c.length; ++index) text.push_back(char16_t(u'a' + index % 26));
        Add(oid++, text);
        const ResultEntry* entry = list->entries.tail;
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::u16string(entry->text), text.substr(0, c.kept)) << "a text of " << c.length << " units";
        // A band is one row taller than its text, hence the 1 taken off. The text has 210 pixels:
        // the body's 230 less an indent of 20.
        EXPECT_EQ(entry->bandBottom - entry->bandTop - 1, TextHeight(text.substr(0, c.kept), 230 - 20))
            << "a text of " << c.length << " units";
    }
    EXPECT_EQ(list->entries.count, LONG(std::size(Cases)));
}

TEST_F(ResultsListWindow, ATextThatWrapsAtTheDrawingWidthIsShownWholeInBandsOfEqualHeight) {
    // Without this difference in height, a band measured at the wrong width of 230 would still
    // pass the checks below.
    ASSERT_LT(TextHeight(Zed, 230), TextHeight(Zed, 210)) << "the case needs a text that takes a line more at 210";
    BeginSearchDisplay(list.get());
    for (ULONG oid = 1; oid <= 3; ++oid) Add(oid, Zed);

    // Three bands of the text's lines and one row more each, then ground: no gaps.
    const int band = TextHeight(Zed, 210) + 1;
    // The runs must add up to the body's 162 rows. If a band were 25 rows, the ground would get
    // 162 - 75 = 87.
    EXPECT_EQ(Runs(2), (std::vector<std::pair<COLORREF, int>>{
                           {EvenBand, band}, {OddBand, band}, {EvenBand, band}, {Ground, 162 - 3 * band}}));

    // Each band's text is the whole text laid out at 210 pixels from x 20.
    HDC expected = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(expected, 210, band);
    HGDIOBJ previousBitmap = SelectObject(expected, picture);
    HFONT font = EntryFont();
    HGDIOBJ previousFont = SelectObject(expected, font);
    // The letters are drawn over the band's fill; an opaque background would paint boxes behind
    // them.
    SetBkMode(expected, TRANSPARENT);
    SetTextColor(expected, RGB(0, 60, 123));
    const std::vector<COLORREF> body = Body();
    for (int index = 0; index < 3; ++index) {
        RECT all{0, 0, 210, band};
        HBRUSH brush = CreateSolidBrush(index % 2 ? OddBand : EvenBand);
        // The fill both sets this band's colour and wipes the text drawn for the band before.
        FillRect(expected, &all, brush);
        DeleteObject(brush);
        DrawText(expected, Zed.c_str(), -1, &all, DT_WORDBREAK);
        for (int y = 0; y < band; ++y)
            for (int x = 0; x < 210; ++x)
                ASSERT_EQ(BodyAt(body, 21 + x, BodyTop + index * band + y), GetPixel(expected, x, y))
                    << "band " << index << " at " << x << ", " << y;
    }
    SelectObject(expected, previousFont);
    DeleteObject(font);
    SelectObject(expected, previousBitmap);
    DeleteObject(picture);
    DeleteDC(expected);
}

TEST_F(ResultsListWindow, EachBandIsWholeOnTheScreenAsSoonAsItArrives) {
    BeginSearchDisplay(list.get());
    const int band = TextHeight(u"Zed", 210) + 1;
    // Nothing repaints the list between two hits but the hits themselves.
    for (int count = 1; count <= 4; ++count) {
        Add(ULONG(count), u"Zed " + std::u16string(1, char16_t(u'A' + count)));
        std::vector<std::pair<COLORREF, int>> runs = Runs(2);
        // One run for each band plus the ground below them: five runs after the fourth hit.
        ASSERT_EQ(runs.size(), size_t(count + 1)) << "after hit " << count;
        for (int index = 0; index < count; ++index) {
            EXPECT_EQ(runs[size_t(index)].first, index % 2 ? OddBand : EvenBand) << "after hit " << count;
            EXPECT_EQ(runs[size_t(index)].second, band) << "band " << index << " after hit " << count;
        }
    }
}

TEST_F(ResultsListWindow, AClearRepaintsTheWholeBodyToItsRightEdge) {
    BeginSearchDisplay(list.get());
    for (ULONG oid = 1; oid <= 20; ++oid) Add(oid, u"Zed");
    ShowSummary(list.get(), 20, 0, 0);
    Pump();
    // Column 230 is the last inside the body. It must carry a band's colour before the clear, or
    // finding ground there afterwards would prove nothing.
    ASSERT_EQ(Shown(230, BodyTop), EvenBand);
    ResetResults(list.get());
    const std::vector<COLORREF> body = Body();
    for (int y = BodyTop; y < BodyBottom; ++y)
        for (int x = BodyLeft; x < BodyRight; ++x) ASSERT_EQ(BodyAt(body, x, y), Ground) << "body at " << x << ", " << y;
}

TEST_F(ResultsListWindow, EachScrollStepMovesTheWholeBodyToItsRightEdge) {
    BeginSearchDisplay(list.get());
    // The changing last letter makes neighbouring bands differ in their text, so a body moved by
    // the wrong number of rows is noticed.
    for (ULONG oid = 1; oid <= 30; ++oid) Add(oid, u"Zed " + std::u16string(1, char16_t(u'A' + oid % 26)));
    ShowSummary(list.get(), 30, 0, 0);
    Pump();
    // Each step of a held arrow (10 rows) and of a tap's run-out (6 and 3).
    const struct {
        const char* action;
        int rows;
    } steps[] = {{"held down", 10}, {"held down", 10}, {"lifted after down", 9}, {"held up", -10}};
    std::vector<COLORREF> before = Body();
    for (const auto& step : steps) {
        const std::string action = step.action;
        if (action == "held down") Scroll(SCROLL_DOWN_TIMER);
        if (action == "held up") Scroll(SCROLL_UP_TIMER);
        if (action == "lifted after down") {
            // The release has to meet a scroll in progress, so the down timer is started before
            // the button goes up. The expected 9 rows are the 6 and the 3 together.
            SetTimer(list->window, SCROLL_DOWN_TIMER, 70, nullptr);
            SendMessage(list->window, WM_LBUTTONUP, 0, 0);
        }
        std::vector<COLORREF> after = Body();
        for (int y = BodyTop; y < BodyBottom; ++y) {
            // After a move by 10 rows, row 17 shows what row 27 showed before. Rows whose source
            // lies outside the body are newly revealed and have nothing to compare with.
            int from = y + step.rows;
            if (from < BodyTop || from >= BodyBottom) continue;
            for (int x = BodyLeft; x < BodyRight; ++x) {
                // The arrows stay in place while the text moves under them, so a pixel is skipped
                // when either its old or its new place is covered.
                if (UnderArrow(x, y) || UnderArrow(x, from)) continue;
                ASSERT_EQ(BodyAt(after, x, y), BodyAt(before, x, from)) << step.action << ": body at " << x << ", " << y;
            }
        }
        before = after;
    }
}

// Adds a list long enough to pass 3000 rows. Kind, text and oid all follow from the hit's index,
// so a test can work out what a given band must show and send.
class LongResultsList : public ResultsListWindow {
protected:
    static constexpr int Hits = 300;
    // Kinds cycle through 1, 2, 3, which splits the 300 hits evenly: index 0 has kind 1 and index
    // 299 has kind 3.
    static ResultKind KindOf(int index) { return ResultKind(1 + index % 3); }
    static std::u16string TextOf(int index) {
        std::u16string text = u"Hit number ";
        for (char digit : std::to_string(index + 1)) text += char16_t(digit);
        // Every seventh hit takes two lines.
        if (index % 7 == 3) text += u" with a longer text that has to wrap onto a second line of the list";
        return text;
    }
    void Search() {
        BeginSearchDisplay(list.get());
        for (int index = 0; index < Hits; ++index) Add(ULONG(5000 + index), TextOf(index), KindOf(index));
        ShowSummary(list.get(), Hits / 3, Hits / 3, Hits / 3);
        Pump();
    }
    // Holds the down arrow until the list stops; checks on the way that each
    // step moves the whole body by its 10 rows.
    void ScrollToEnd() {
        std::string firstMismatch;
        std::vector<COLORREF> before = Body();
        // The loop ends when a step leaves the offset where it was. Starting from -1 lets the
        // first step run at offset 0.
        for (LONG last = -1; list->scrollOffset != last;) {
            last = list->scrollOffset;
            Scroll(SCROLL_DOWN_TIMER);
            std::vector<COLORREF> after = Body();
            // The distance is taken from the offset itself because the last step before the end
            // may be shorter than 10 rows.
            const int rows = int(list->scrollOffset - last);
            for (int y = BodyTop; y + rows < BodyBottom && firstMismatch.empty(); ++y)
                for (int x = BodyLeft; x < BodyRight; ++x) {
                    if (UnderArrow(x, y) || UnderArrow(x, y + rows)) continue;
                    if (BodyAt(after, x, y) == BodyAt(before, x, y + rows)) continue;
                    // Recording the first mismatch stops further comparing but not the scrolling,
                    // so the list still reaches its end for the caller.
                    firstMismatch = "scrolled to " + std::to_string(list->scrollOffset) + ": body at " +
                                    std::to_string(x) + ", " + std::to_string(y);
                    break;
                }
            before = after;
        }
        EXPECT_EQ(firstMismatch, "") << "a step that does not move the body by its rows";
    }
};

TEST_F(LongResultsList, TheLastHitIsShownAsItWouldBeNearTheTopAndATapOpensIt) {
    // How the 300th hit's band looks when it is the second hit of a short list.
    BeginSearchDisplay(list.get());
    Add(1, TextOf(0), KindOf(0));
    // Second place gives index 1, odd like index 299, so the band has the same colour in both
    // lists.
    Add(2, TextOf(Hits - 1), KindOf(Hits - 1));
    Pump();
    std::vector<std::pair<COLORREF, int>> runs = Runs(2);
    ASSERT_GE(runs.size(), 2u);
    const int bandTop = BodyTop + runs[0].second, bandHeight = runs[1].second;
    std::vector<COLORREF> first = Body(), wanted;
    for (int y = 0; y < bandHeight; ++y)
        for (int x = BodyLeft; x < BodyRight; ++x) wanted.push_back(BodyAt(first, x, bandTop + y));

    Search();
    ASSERT_GT(list->contentHeight, 3000) << "the list reaches past the first 3000 rows";
    ScrollToEnd();
    // At the end the offset is the content's height less the 162 rows the body can show.
    ASSERT_EQ(list->scrollOffset, list->contentHeight - 162);
    // The last band ends on the body's last row.
    const int lastTop = BodyBottom - bandHeight;
    std::vector<COLORREF> body = Body(), shown;
    for (int y = 0; y < bandHeight; ++y)
        for (int x = BodyLeft; x < BodyRight; ++x) shown.push_back(BodyAt(body, x, lastTop + y));
    EXPECT_EQ(shown, wanted) << "the 300th hit";
    EXPECT_EQ(Shown(2, lastTop - 1), EvenBand) << "the 299th hit above it";

    // Two rows into the last band, then three rows above it: both taps keep off the boundary
    // between the two bands.
    Tap(100, lastTop + 2);
    Tap(100, lastTop - 3);
    // Kind 3 sends the contact message plus 2 with oid 5299; the hit above has kind 2 and sends
    // plus 1 with oid 5298.
    EXPECT_EQ(opened, (std::vector<Opened>{{UINT(OPEN_CONTACT_MSG - 1 + KindOf(Hits - 1)), 5000 + Hits - 1},
                                           {UINT(OPEN_CONTACT_MSG - 1 + KindOf(Hits - 2)), 5000 + Hits - 2}}));
}

TEST_F(LongResultsList, ScrollingBackToTheTopShowsTheFirstHitsAgain) {
    Search();
    std::vector<COLORREF> top = Body();
    ScrollToEnd();
    // The limit of 1000 steps ends the loop if scrolling up stops making progress; the check after
    // it then fails.
    for (int step = 0; list->scrollOffset > 0 && step < 1000; ++step) Scroll(SCROLL_UP_TIMER);
    EXPECT_EQ(list->scrollOffset, 0);
    std::vector<COLORREF> again = Body();
    for (int y = BodyTop; y < BodyBottom; ++y)
        for (int x = BodyLeft; x < BodyRight; ++x)
            ASSERT_EQ(BodyAt(again, x, y), BodyAt(top, x, y)) << "body at " << x << ", " << y;
    // The tap shows that hit testing has come back to the top along with the picture.
    Tap(100, BodyTop + 2);
    EXPECT_EQ(opened, (std::vector<Opened>{{OPEN_CONTACT_MSG, 5000}}));
}

}  // namespace
}  // namespace ppc::testing
